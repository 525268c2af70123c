#pragma once

#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Compositor;
    class CompositorNode;
}

namespace qvEditor
{
    // Per engine view: the compositor that draws its pick buffer and the nodes of the gizmo. It belongs to
    // the view's panel; the engine handler only points at it.
    struct EngineWindowPickingData
    {
        qvMemory::String viewName;
        // Named after the view, followed by "_EDITOR_PICK".
        qvGraphics::Compositor* pickingCompositor = nullptr;
        qvGraphics::CompositorNode* axisPickingNode = nullptr;
        qvGraphics::CompositorNode* commandNode = nullptr;

        // Graphics thread: makes the view's picking compositor (hidden) when missing and appends the picking
        // nodes to it, every placeholder replaced by the view's own resource names; keeps the gizmo's two
        // nodes, which start inactive. False, after a log line, when the nodes could not be made.
        bool fillPickingCompositor();
    };

    // Graphics thread: the gizmo's two nodes in every registered window's picking record, shown or hidden
    // together; records not made yet are skipped.
    void setGizmoNodesActive(bool active);
}
