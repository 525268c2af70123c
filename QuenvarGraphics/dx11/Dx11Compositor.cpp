/*
 * Adding a node or operations allocates this back-end's class and passes it straight to the base
 * class's append method, whose result is returned.
 */
#include <QuenvarGraphics/dx11/Dx11Compositor.h>

#include <QuenvarGraphics/dx11/Dx11TargetOperations.h>

namespace qvGraphics
{
    namespace dx11
    {
        Dx11Compositor::~Dx11Compositor() = default;

        CompositorNode* Dx11Compositor::addNode() { return _appendNode(new Dx11CompositorNode()); }

        Dx11CompositorNode::~Dx11CompositorNode() = default;

        TargetOperations* Dx11CompositorNode::addOperations() { return _appendOperations(new Dx11TargetOperations()); }
    }
}
