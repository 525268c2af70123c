#pragma once

#include <QuenvarImages/ImagesApi.h>

namespace qvImages
{
    // The rounding rule of output layouts and the loops that copy pixels between two layouts. Each copy
    // moves, per pixel (or row), the smaller of the two strides: a wider destination keeps its extra
    // bytes, a narrower one drops trailing channels. Nothing is checked: the buffers must hold the extents
    // that the counts and strides describe.
    class QV_IMAGES_API AlignmentUtils
    {
    public:
        AlignmentUtils() = delete;

        // The next multiple of alignment; an alignment of 0 or 1 leaves the size as it is.
        static unsigned int getAlignedSize(unsigned int size, unsigned int alignment);

        // width x height pixels lying back to back (no row padding) on both sides.
        static void realignPixels(unsigned char* dst, const unsigned char* src, unsigned int width,
                                  unsigned int height, unsigned int dstPixelStride, unsigned int srcPixelStride);
        // The same, exchanging the first and third channels of channelSize bytes each.
        static void realignPixelsReorderRgb(unsigned char* dst, const unsigned char* src, unsigned int width,
                                            unsigned int height, unsigned int dstPixelStride,
                                            unsigned int srcPixelStride, unsigned int channelSize);
        static void realignRows(unsigned char* dst, const unsigned char* src, unsigned int rowCount,
                                unsigned int dstRowStride, unsigned int srcRowStride);
        static void realignPixelsAndRows(unsigned char* dst, const unsigned char* src, unsigned int width,
                                         unsigned int height, unsigned int dstPixelStride,
                                         unsigned int dstRowStride, unsigned int srcPixelStride,
                                         unsigned int srcRowStride);
        static void realignPixelsAndRowsReorderRgb(unsigned char* dst, const unsigned char* src,
                                                   unsigned int width, unsigned int height,
                                                   unsigned int dstPixelStride, unsigned int dstRowStride,
                                                   unsigned int srcPixelStride, unsigned int srcRowStride,
                                                   unsigned int channelSize);
    };
}
