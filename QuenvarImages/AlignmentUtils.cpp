/*
 * Copies pixels between buffers whose strides differ, and rounds sizes up to an alignment. The
 * pixel-wise methods all run through one template loop, which takes the strides of both sides and,
 * as a compile-time choice, exchanges two channels; the method that works on rows alone has its
 * own loop with one copy per row. No state is kept between calls. Source and destination must not
 * overlap, because memcpy moves the bytes.
 */
#include <QuenvarImages/AlignmentUtils.h>

#include <cstring>

namespace qvImages
{
    namespace
    {
        inline unsigned int smaller(unsigned int a, unsigned int b) { return a < b ? a : b; }

        // After the plain copy: the source's first channel goes to the third place and back. Read from the
        // source, so that the pixel's own bytes are exchanged even when the copy length is short.
        inline void exchangeChannels(unsigned char* dst, const unsigned char* src, unsigned int channelSize)
        {
            // With 1-byte channels, source bytes 10 20 30 40 end up as 30 20 10 40. Both pixels
            // must span at least 3 * channelSize bytes, whatever length the plain copy had.
            std::memcpy(dst + 2 * channelSize, src, channelSize);
            std::memcpy(dst, src + 2 * channelSize, channelSize);
        }

        // Offsets in 64-bit arithmetic: a level of more than 4 GiB is not a reason to wrap.
        template <bool Reorder>
        void copyPixelsAndRows(unsigned char* dst, const unsigned char* src, unsigned int width, unsigned int height,
                               unsigned int dstPixelStride, unsigned long long dstRowStride,
                               unsigned int srcPixelStride, unsigned long long srcRowStride, unsigned int channelSize)
        {
            // Going from 4-byte to 3-byte pixels moves 3 bytes and loses the fourth. Going from 3
            // to 4 also moves 3, so a caller that wants a defined alpha has to fill the fourth
            // byte itself.
            const unsigned int length = smaller(dstPixelStride, srcPixelStride);
            for (unsigned int y = 0; y < height; ++y)
            {
                unsigned char* dstRow = dst + y * dstRowStride;
                const unsigned char* srcRow = src + y * srcRowStride;
                for (unsigned int x = 0; x < width; ++x)
                {
                    // Both factors are 32-bit here, so the cast is needed; in the row offsets
                    // above, the 64-bit stride already widens y.
                    unsigned char* d = dstRow + static_cast<unsigned long long>(x) * dstPixelStride;
                    const unsigned char* s = srcRow + static_cast<unsigned long long>(x) * srcPixelStride;
                    std::memcpy(d, s, length);
                    // The exchange has to follow the copy, which would otherwise overwrite it with
                    // the source order.
                    if (Reorder)
                        exchangeChannels(d, s, channelSize);
                }
            }
        }
    }

    unsigned int AlignmentUtils::getAlignedSize(unsigned int size, unsigned int alignment)
    {
        // This return also keeps an alignment of 0 away from the modulo below.
        if (alignment <= 1)
            return size;
        // Size 10 with alignment 4 leaves 2 and gives 10 + 4 - 2 = 12, while 12 stays 12. The
        // alignment need not be a power of two.
        const unsigned int rest = size % alignment;
        return rest == 0 ? size : size + alignment - rest;
    }

    void AlignmentUtils::realignPixels(unsigned char* dst, const unsigned char* src, unsigned int width,
                                       unsigned int height, unsigned int dstPixelStride, unsigned int srcPixelStride)
    {
        // One run of width x height pixels: rows without padding on either side.
        copyPixelsAndRows<false>(dst, src, width, height, dstPixelStride,
                                 static_cast<unsigned long long>(width) * dstPixelStride, srcPixelStride,
                                 static_cast<unsigned long long>(width) * srcPixelStride, 0);
    }

    void AlignmentUtils::realignPixelsReorderRgb(unsigned char* dst, const unsigned char* src, unsigned int width,
                                                 unsigned int height, unsigned int dstPixelStride,
                                                 unsigned int srcPixelStride, unsigned int channelSize)
    {
        copyPixelsAndRows<true>(dst, src, width, height, dstPixelStride,
                                static_cast<unsigned long long>(width) * dstPixelStride, srcPixelStride,
                                static_cast<unsigned long long>(width) * srcPixelStride, channelSize);
    }

    void AlignmentUtils::realignRows(unsigned char* dst, const unsigned char* src, unsigned int rowCount,
                                     unsigned int dstRowStride, unsigned int srcRowStride)
    {
        // Strides count whole rows, padding included: from 16 to 12 bytes, each row moves 12 and
        // its last 4 source bytes are skipped.
        const unsigned int length = smaller(dstRowStride, srcRowStride);
        for (unsigned int i = 0; i < rowCount; ++i)
            std::memcpy(dst + static_cast<unsigned long long>(i) * dstRowStride,
                        src + static_cast<unsigned long long>(i) * srcRowStride, length);
    }

    void AlignmentUtils::realignPixelsAndRows(unsigned char* dst, const unsigned char* src, unsigned int width,
                                              unsigned int height, unsigned int dstPixelStride,
                                              unsigned int dstRowStride, unsigned int srcPixelStride,
                                              unsigned int srcRowStride)
    {
        // The 32-bit row strides widen to 64 bits as they are passed, which keeps the row offsets
        // in the loop from wrapping. The channel size of 0 is not used without reordering.
        copyPixelsAndRows<false>(dst, src, width, height, dstPixelStride, dstRowStride, srcPixelStride,
                                 srcRowStride, 0);
    }

    void AlignmentUtils::realignPixelsAndRowsReorderRgb(unsigned char* dst, const unsigned char* src,
                                                        unsigned int width, unsigned int height,
                                                        unsigned int dstPixelStride, unsigned int dstRowStride,
                                                        unsigned int srcPixelStride, unsigned int srcRowStride,
                                                        unsigned int channelSize)
    {
        copyPixelsAndRows<true>(dst, src, width, height, dstPixelStride, dstRowStride, srcPixelStride,
                                srcRowStride, channelSize);
    }
}
