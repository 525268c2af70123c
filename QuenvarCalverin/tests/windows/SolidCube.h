/*
 * Fills a cube map face by face from a callback that maps a face index to its colour, then loads
 * it through the texture manager, which keeps it under the given name. A failed load is recorded
 * as a test failure, yet the texture is still returned.
 */
#pragma once

// A loaded RGBA8 cube map of one colour per face, as data (no sRGB decoding) with a single level.

#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace qvCalverinWineTests
{
    using CubeTexel = std::array<unsigned char, 4>;

    inline qvGraphics::Texture* solidCube(const char* name, unsigned int side,
                                          const std::function<CubeTexel(unsigned int face)>& colourOfFace)
    {
        qvGraphics::Texture* made = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
        made->setWidth(side);
        made->setHeight(side);
        made->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
        made->setMips(1);
        made->setGammaCorrected(false);
        made->prepareAsCubemap();
        for (unsigned int face = 0; face < 6; ++face)
        {
            const CubeTexel colour = colourOfFace(face);
            std::vector<unsigned char> texels;
            for (unsigned int i = 0; i < side * side; ++i)
                texels.insert(texels.end(), colour.begin(), colour.end());
            // No face index is passed, so the loop order ties colours to faces. For side 32, a row
            // is 128 bytes and a face 4096.
            made->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(texels.data(), texels.size()), 0, side * 4,
                                      side * side * 4);
        }
        EXPECT_TRUE(made->load()) << name;
        return made;
    }
}
