#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // File, "Save": on the graphics thread, the programs written in the editor are exported as stage files,
    // the engine's project saver writes the project with the editor's members, and the editor-specs file
    // goes beside it, into the project's folder, made when missing. Failures are log lines, ending with one
    // saying the project was not saved whole; success says nothing. Over a project that did not load whole,
    // the save first asks the user (IncompleteProjects).
    class SaveProjectMessage : public Message
    {
    public:
        // Relative to the working folder, ending in ".qvs". Consented: the user agreed to save over a
        // project that did not load whole.
        explicit SaveProjectMessage(const qvMemory::StringView& path, bool consented = false)
            : m_path(path), m_consented(consented)
        {
        }

        void executeForEngine() override;

        qvMemory::StringView getPath() const { return m_path; }

    private:
        qvMemory::String m_path;
        bool m_consented;
    };

    // Graphics thread to UI: the save of a project that did not load whole waits for the user's yes.
    class ConfirmIncompleteSaveMessage : public Message
    {
    public:
        explicit ConfirmIncompleteSaveMessage(const qvMemory::StringView& path) : m_path(path) {}
        void executeForUi() override;

    private:
        qvMemory::String m_path;
    };

    namespace ProjectSaveInternals
    {
        // Graphics thread: each visible program from memory with a stage source gets the folder
        // "programs/<name>/" beside the project, one file per non-empty stage holding its source byte for
        // byte, and that folder as its resource path, which its declaration then names.
        // False when a stage file could not be written (that program keeps its sources in memory).
        bool exportProgramSources(const qvMemory::StringView& projectPath);
        // Graphics thread: each view's compositor and the rendering script, in the project's editor-specs file.
        bool saveEditorSpecs(const qvMemory::StringView& projectPath);
    }
}
