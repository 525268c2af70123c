/*
 * Creates the OpenGL nodes and target operations and passes each new object to its base class's
 * append method.
 */
#include <QuenvarGraphics/gles/GlesCompositor.h>

#include <QuenvarGraphics/gles/GlesTargetOperations.h>

namespace qvGraphics::gles
{
    CompositorNode* GlesCompositor::addNode() { return _appendNode(new GlesCompositorNode()); }

    TargetOperations* GlesCompositorNode::addOperations() { return _appendOperations(new GlesTargetOperations()); }
}
