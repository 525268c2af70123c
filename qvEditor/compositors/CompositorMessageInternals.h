#pragma once

namespace qvGraphics
{
    class Compositor;
}

namespace qvEditor
{
    namespace CompositorMessageInternals
    {
        // Graphics thread: announces to the UI, as create replies of their kinds, the colour and depth
        // textures of every target operations (back-buffer textures skipped) and what each pass draws with:
        // shaders, meshes and blend, raster and depth-stencil states. One reply per use, so a resource used
        // twice is announced twice and its tracker reports the second one as known.
        void postUsedResourcesToUi(qvGraphics::Compositor* compositor);
    }
}
