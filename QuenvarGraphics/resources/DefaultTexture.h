#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Texture;

    // "QUENVAR_DEFAULT_TEXTURE": a 512 x 512 grey checkerboard with a full mip chain, each level tinted with
    // its own colour so that the level a sampler picks can be seen. Created hidden and loaded; null when the
    // back-end makes no texture.
    QV_GRAPHICS_API Texture* createDefaultTexture();
}
