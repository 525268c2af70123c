#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // File, "Save": on the graphics thread, the programs written in the editor are exported as stage files,
    // the engine's project saver writes the project with the editor's members, and the editor-specs file
    // goes beside it. Failures are log lines; success says nothing.
    class SaveProjectMessage : public Message
    {
    public:
        // Relative to the working folder, ending in ".qvs".
        explicit SaveProjectMessage(const qvMemory::StringView& path) : m_path(path) {}

        void executeForEngine() override;

        qvMemory::StringView getPath() const { return m_path; }

    private:
        qvMemory::String m_path;
    };

    namespace ProjectSaveInternals
    {
        // Graphics thread: each visible program from memory with a stage source gets the folder
        // "programs/<name>/" beside the project, one file per non-empty stage holding its source byte for
        // byte, and that folder as its resource path, which its declaration then names.
        void exportProgramSources(const qvMemory::StringView& projectPath);
        // Graphics thread: each view's compositor and the rendering script, in the project's editor-specs file.
        void saveEditorSpecs(const qvMemory::StringView& projectPath);
    }
}
