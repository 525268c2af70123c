#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Texture;

    // One colour target: a texture, the array slice or cube face and the mip level rendered to. A null
    // texture stands for the active render context's back buffer.
    struct QV_GRAPHICS_API TargetDescriptor
    {
        TargetDescriptor() = default;
        explicit TargetDescriptor(Texture* texture, unsigned int indexInTextureArray = 0, unsigned int mipIndex = 0)
        : texture(texture), indexInTextureArray(indexInTextureArray), mipIndex(mipIndex)
        {
        }

        Texture* texture = nullptr;
        unsigned int indexInTextureArray = 0;
        unsigned int mipIndex = 0;
    };
}
