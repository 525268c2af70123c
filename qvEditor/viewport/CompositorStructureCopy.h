#pragma once

namespace qvGraphics
{
    class Compositor;
}

namespace qvEditor
{
    // Makes the view compositor a structural copy of the source: its nodes, operations, targets and passes
    // with their settings, in order. What it held before goes. Targets are the source's own textures; the
    // view replaces the back-buffer-sized ones by its copies afterwards.
    void copyCompositorStructure(const qvGraphics::Compositor& source, qvGraphics::Compositor& view);
}
