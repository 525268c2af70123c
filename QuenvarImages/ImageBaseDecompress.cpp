/*
 * Decodes the first level of a BC1, BC2 or BC3 image into a new RGBA8 image. The format picks a
 * decoder function and a block size, the layout fixes the output strides, and a loop over the
 * blocks decodes each one into a scratch block and copies it into the output buffer. Other formats
 * and rows too large for 32 bits end in a logged message and a default Image, while missing source
 * bytes only cost the blocks they belong to.
 */
#include <QuenvarImages/ImageBase.h>

#include <QuenvarImages/AlignmentUtils.h>
#include <QuenvarImages/BlockDecoder.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>

#include <cstring>

namespace qvImages
{
    namespace
    {
        using BlockDecode = void (*)(unsigned char*, const unsigned char*, unsigned int, unsigned int);

        void logImageBase(const char* message) { LogManager::getInstanceRef().log(message, "ImageBase"); }
    }

    Image ImageBase::decompress(const AlignmentDescriptor& layout) const
    {
        BlockDecode decode = nullptr;
        // Holds for BC2 and BC3; BC1 alone replaces it with 8.
        unsigned int blockSize = 16;
        switch (m_format)
        {
        case BC1:
            decode = &BlockDecoder::decodeBc1;
            blockSize = 8;
            break;
        case BC2:
            decode = &BlockDecoder::decodeBc2;
            break;
        case BC3:
            decode = &BlockDecoder::decodeBc3;
            break;
        default:
            // BC4, BC5, YUV422, YUV420 and YUV411 count as compressed in PixelFormatUtils and so
            // give the first message; RGB8 or RGBA16F give the second.
            logImageBase(PixelFormatUtils::isFormatCompressed(m_format)
                    ? "Target format is not a decompressed format. Aborting."
                    : "Requesting a decompression over a format that is not compressed. Aborting.");
            return Image();
        }

        const unsigned int width = getWidth(0);
        const unsigned int height = getHeight(0);
        const unsigned int pixelStride = AlignmentUtils::getAlignedSize(4, layout.pixelAlignment);
        // Computed in 64 bits because the pitch is kept in 32: a width of 0x40000000 at a stride
        // of 4 gives 0x100000000, which would otherwise wrap to 0 and pass the test below.
        const unsigned long long rowPitch64 =
static_cast<unsigned long long>(width) * pixelStride;
        if (rowPitch64 > 0xFFFFFFFFull)
        {
            logImageBase("Requesting a decompression of an image too large to be described. Aborting.");
            return Image();
        }
        const unsigned int rowPitch =
            AlignmentUtils::getAlignedSize(static_cast<unsigned int>(rowPitch64), layout.rowAlignment);
        qvMemory::Buffer pixels(static_cast<size_t>(static_cast<unsigned long long>(height) * rowPitch));

        // Whole blocks cover the partial ones at the right and bottom edges: each is decoded into a scratch
        // block and only the texels inside the image are kept.
        const unsigned int blockColumns = (width + 3) / 4;
        const unsigned int blockRows = (height + 3) / 4;
        // Rows of blocks follow the level's own pitch, which a decoder may have padded.
        const unsigned long long sourceRow = getRowByteSize(0) != 0
                                                 ? getRowByteSize(0)
                                                 : static_cast<unsigned long long>(blockColumns) * blockSize;
        const unsigned long long origin =
            !m_descriptors.empty() && !m_descriptors[0].mipOffsets.empty() ? m_descriptors[0].mipOffsets[0] : 0;
        const unsigned char* source = getDataPtr();
        const unsigned long long available = getDataByteSize();
        unsigned char scratch[64];
        for (unsigned int i = 0; i < blockRows; ++i)
        {
            for (unsigned int j = 0; j < blockColumns; ++j)
            {
                const unsigned long long at = origin + i * sourceRow + static_cast<unsigned long long>(j) * blockSize;
                // Checked per block, so truncated data loses just the blocks that reach past its
                // end; their texels are not written and the loop goes on.
                if (source == nullptr || at + blockSize > available)
                    continue;
                decode(scratch, source + at, 4, 16);
                // With a width of 6 there are two block columns: j = 0 keeps 4 texels across, j =
                // 1 keeps 6 - 4 = 2.
                const unsigned int texelsAcross = width - 4 * j < 4 ? width - 4 * j : 4;
                const unsigned int texelsDown = height - 4 * i < 4 ? height - 4 * i : 4;
                unsigned char* target =
                    pixels.getData() + 4ull * i * rowPitch + 4ull * j * pixelStride;
                // Texels are copied one at a time because the output strides follow the layout,
                // while the scratch block is packed at 4 bytes a texel and 16 a row.
                for (unsigned int y = 0; y < texelsDown; ++y)
                    for (unsigned int x = 0; x < texelsAcross; ++x)
                        std::memcpy(target + y * rowPitch + x * pixelStride, scratch + 16 * y + 4 * x, 4);
            }
        }

        // The last argument leaves the slice byte size at 0, to be derived from the row pitch and
        // height.
        return Image(std::move(pixels), width, height, 1, RGBA8, pixelStride, rowPitch, 0);
    }
}
