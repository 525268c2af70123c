#pragma once

#include <QuenvarMemory/BufferCast.h>
#include <QuenvarScripts/Script.h>

namespace qvScripts
{
    // Lets a host read members of its own from each script's declaration while a project loads.
    class QV_SCRIPTS_API ResourceDeclAugmentCallback
    {
    public:
        virtual ~ResourceDeclAugmentCallback() = default;
        virtual void onScript(Script* script, qvExport::Node* declaration);
    };

    struct ProjectLoadQuery
    {
        // The scripts file, relative to the working folder.
        qvMemory::String _filePath;
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
    };

    struct ProjectSaveQuery
    {
        // The project file, whose base name the scripts file takes.
        qvMemory::String _filePath;
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
    };

    struct ProjectLoadResult
    {
        // In file order; owned by the script manager.
        qvMemory::BufferCast<Script*> _scripts;
    };

    // The scripts file of a project: the project path without its extension, then "_scripts.qvscripts".
    class QV_SCRIPTS_API ProjectLoader
    {
    public:
        // Scripts by name, so that an unchanged project writes the same file; false when it is not written.
        static bool save(const ProjectSaveQuery& query);
        static ProjectLoadResult load(const ProjectLoadQuery& query);

        static qvMemory::String getScriptsFilePath(const qvMemory::StringView& projectPath);
        // The project path without the extension of its last component, which every file of a project
        // shares.
        static qvMemory::String getProjectBase(const qvMemory::StringView& projectPath);
    };
}
