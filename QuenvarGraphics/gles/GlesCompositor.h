#pragma once

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>

namespace qvGraphics::gles
{
    // Makes OpenGL nodes, so that a whole chain belongs to this back-end.
    class QV_GRAPHICS_API GlesCompositor : public Compositor
    {
    public:
        CompositorNode* addNode() override;
    };

    // Makes OpenGL target operations, each with a framebuffer object of its own.
    class QV_GRAPHICS_API GlesCompositorNode : public CompositorNode
    {
    public:
        TargetOperations* addOperations() override;
    };
}
