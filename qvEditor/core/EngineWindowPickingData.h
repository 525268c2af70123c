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
    };
}
