#pragma once

#include <QuenvarImages/ImagesApi.h>

namespace qvImages
{
    // Decoders of single BC1, BC2 and BC3 blocks into RGBA8 texels: texel (x, y) is written as R, G, B, A at
    // destination + y * rowStride + x * pixelStride. They compute in single precision so that their output
    // is the same byte for byte on every build.
    class QV_IMAGES_API BlockDecoder
    {
    public:
        BlockDecoder() = delete;

        static void decodeBc1(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                              unsigned int rowStride);
        static void decodeBc2(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                              unsigned int rowStride);
        static void decodeBc3(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                              unsigned int rowStride);
    };
}
