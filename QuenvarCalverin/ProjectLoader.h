#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadResult.h>
#include <QuenvarGraphics/declarations/ResourceSetSaveQuery.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

namespace qvCalverin
{
    struct ProjectLoadQuery
    {
        // The project path (the ".qvs" file), relative to the working folder.
        qvMemory::String _filePath;
        // Not owned; may be null.
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
        // The resource set's and the scripts' own settings and hooks; their paths are the loader's.
        qvGraphics::ResourceSetLoadQuery _resourceSetQuery;
        qvScripts::ProjectLoadQuery _scriptsQuery;
    };

    struct ProjectSaveQuery
    {
        qvMemory::String _filePath;
        ResourceDeclAugmentCallback* _augmentCallback = nullptr;
        qvGraphics::ResourceSetSaveQuery _resourceSetQuery;
        qvScripts::ProjectSaveQuery _scriptsQuery;
    };

    struct ProjectLoadResult
    {
        // In file order; owned by the material manager.
        qvMemory::BufferCast<Material*> _materials;
        qvGraphics::ResourceSetLoadResult _resourceSetResult;
        qvScripts::ProjectLoadResult _scriptsResult;
    };

    // A project's materials file, resource set and scripts, loaded and saved together in that order; a
    // missing or unreadable part is skipped and leaves its part of the result empty. Runs on the rendering
    // thread (the resource set loads synchronously).
    class QV_CALVERIN_API ProjectLoader
    {
    public:
        static ProjectLoadResult load(const ProjectLoadQuery& query);
        // Makes the project's folder when it does not exist yet; false when a file could not be written
        // (each failure is logged by its writer).
        static bool save(const ProjectSaveQuery& query);
    };
}
