#pragma once

// The CPU side of the spherical-harmonics irradiance: slices of an environment map copied out of the GPU,
// projected onto the nine basis functions of bands 0 to 2 and evaluated, cosine-convolved, for the direction
// of every texel. Pure over the copies, so that it runs on CPU-made data as well.

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/Buffer.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    class Texture;
}

namespace qvCalverin
{
    // Mip 0 of one array slice as the map gave it.
    struct TextureSliceCopy
    {
        qvMemory::Buffer bytes;
        uint32_t rowPitch = 0;
        uint32_t depthPitch = 0;
        // height × row pitch.
        uint32_t byteSize = 0;
        qvGraphics::FORMAT format = qvGraphics::UNKNOWN_FORMAT;
    };

    // What the computation needs of the source: its size, the elements per texel (at least 3: red, green,
    // blue first) and the scale of its values (255 for 8-bit channels, else 1).
    struct ShSourceShape
    {
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int channels = 4;
        double scale = 1.0;
    };

    // The element types a texel is read and written as.
    enum class ShElement
    {
        FLOAT32,
        UINT32,
        INT32,
        UINT8,
        INT8,
        HALF
    };

    // Maps mip 0 of the slice for reading and copies it; an empty copy, after a log line, when the map gives
    // no data.
    QV_CALVERIN_API TextureSliceCopy copyTextureSlice(qvGraphics::Texture& texture, unsigned int slice);

    // The unit direction through the point (u, v) of a cube face (fractions of its width and height), faces
    // in the order +X, −X, +Y, −Y, +Z, −Z.
    QV_CALVERIN_API qvMaths::Vector getCubeTexelDirection(float u, float v, unsigned int face);

    // One output buffer per slice, of the slice's byte size, with the irradiance divided by π of every texel
    // at the texel's place; the fourth element, when there is one, is the scale. Values outside the element
    // type's range saturate. The slices are taken over: each output is written over its slice's bytes. Large
    // maps are shared out among helper threads; the result is the same with any number of them.
    QV_CALVERIN_API std::vector<qvMemory::Buffer> computeShIrradianceCube(const ShSourceShape& shape,
                                                                          std::vector<TextureSliceCopy> slices,
                                                                          ShElement element);
    // The slices of an equirectangular map, every slice with the same directions.
    QV_CALVERIN_API std::vector<qvMemory::Buffer>
    computeShIrradianceSpherical(const ShSourceShape& shape, std::vector<TextureSliceCopy> slices, ShElement element);
}
