#pragma once

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The chain is the engine's; these only make their children of this back-end's classes.
        class QV_GRAPHICS_API Dx11Compositor : public Compositor
        {
        public:
            ~Dx11Compositor() override;
            // An active node without operations, parented to this compositor.
            CompositorNode* addNode() override;
        };

        class QV_GRAPHICS_API Dx11CompositorNode : public CompositorNode
        {
        public:
            ~Dx11CompositorNode() override;
            // Operations without target, pass or viewport.
            TargetOperations* addOperations() override;
        };
    }
}
