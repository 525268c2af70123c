#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics
{
    class Mesh;
}

namespace qvGraphics::gles
{
    class GlesBlendState;
    class GlesDepthStencilState;
    class GlesProgram;
    class GlesRasterState;

    // What present draws a context's back buffer into its window with: the post-process square (borrowed
    // from the mesh manager), the "FLIP_PROG" program and three states without blending, depth test or culling.
    struct FlipResources
    {
        Mesh* square = nullptr;
        GlesProgram* program = nullptr;
        GlesBlendState* blend = nullptr;
        GlesDepthStencilState* depthStencil = nullptr;
        GlesRasterState* raster = nullptr;
    };

    QV_GRAPHICS_API const FlipResources& getFlipResources();
    // Needs a current GL context; replaces resources made earlier.
    QV_GRAPHICS_API void createFlipResources();
    QV_GRAPHICS_API void releaseFlipResources();

    // Draws the texture over framebuffer 0 at (0, 0, width, height), upside down so that the back buffer's
    // first row lands at the window's top.
    QV_GRAPHICS_API void drawFlip(GLuint texture, int width, int height);
}
