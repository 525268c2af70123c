#pragma once

#include <qvEditor/core/Message.h>

#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Node;
}

namespace qvEditor
{
    struct GraphElementUiData;

    // File, "Load": on the graphics thread the engine's project loader reads the project with the editor's
    // hooks; every loaded object is announced to its panels, the scene is rebuilt in the scene graph and the
    // editor-specs file is applied. The project adds to what the editor holds.
    class LoadProjectMessage : public Message
    {
    public:
        // The project's resource-set file (".qvs"), relative to the working folder.
        explicit LoadProjectMessage(const qvMemory::StringView& path) : m_path(path) {}

        void executeForEngine() override;

        qvMemory::StringView getPath() const { return m_path; }

    private:
        qvMemory::String m_path;
    };

    namespace ProjectLoadInternals
    {
        // Graphics thread: the node, its entities and, depth first, its children as scene-graph elements,
        // each with a new id, posted to the UI. The parent element is null for a root.
        void rebuildGraph(qvGraphics::Node* node, GraphElementUiData* parentElement);
        // Graphics thread: each view gets the compositor the project's editor-specs file gives it, and the
        // file's rendering script becomes the one run every turn. A missing file changes nothing.
        void loadEditorSpecs(const qvMemory::StringView& projectPath);
    }
}
