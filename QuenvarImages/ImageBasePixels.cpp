/*
 * Reads and writes single pixels of an image through a four-component vector, whatever the
 * format's channel type. Both directions first let locateLevel turn the caller's third coordinate
 * into an element and a slice, then add up the level's offset, slice, row and pixel sizes to a
 * byte address and check it against the data size before touching memory. Reading also handles
 * subsampled YUV and BC1 to BC3 blocks; writing is limited to formats whose pixels have bytes of
 * their own. The small helpers convert between bytes, half floats, floats and clamped 8-bit
 * values.
 */
#include <QuenvarImages/ImageBase.h>

#include <QuenvarImages/BlockDecoder.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/PixelFormatUtils.h>
#include <QuenvarMaths/FloatEncoder.h>
#include <QuenvarMaths/Vector.h>

#include <cstdint>
#include <cstring>

namespace qvImages
{
    namespace
    {
        using qvMaths::Vector;

        // Copies the bytes instead of casting the pointer, since a pixel address need not be
        // aligned for a float. The bytes are taken in the machine's own order.
        float readFloat(const unsigned char* at)
        {
            float value;
            std::memcpy(&value, at, sizeof(value));
            return value;
        }

        void writeFloat(unsigned char* at, float value) { std::memcpy(at, &value, sizeof(value)); }

        // Puts the value together low byte first, so the result does not depend on the machine's
        // byte order: bytes 0x00, 0x3C give 0x3C00, which is 1.0.
        float readHalf(const unsigned char* at)
        {
            return qvMaths::FloatEncoder::halfToFloat(static_cast<uint16_t>(at[0] | (at[1] << 8)));
        }

        // Stores the low byte first and so must stay the mirror of readHalf.
        void writeHalf(unsigned char* at, float value)
        {
            const uint16_t half = qvMaths::FloatEncoder::floatToHalf(value);
            at[0] = static_cast<unsigned char>(half & 0xFF);
            at[1] = static_cast<unsigned char>(half >> 8);
        }

        // Truncated toward zero and clamped, so 255.9 stores 255, 256 stores 255 and -1 stores 0; NaN
        // stores 0.
        unsigned char pixelToByte(float value)
        {
            // Written as a negation so that NaN, for which the comparison is false, also lands
            // here. Converting NaN or an out-of-range float to unsigned char is undefined, so both
            // tests must come before the cast.
            if (!(value > 0.0f))
                return 0;
            if (value >= 255.0f)
                return 255;
            return static_cast<unsigned char>(value);
        }

        // Bytes one access touches from the unit's address on: whole units, and for the block formats one
        // block.
        unsigned int bytesTouched(PIXEL_FORMAT format, unsigned int pixelByteSize)
        {
            // The larger size wins because a block decoder needs its whole block even if the
            // image's stored block size is smaller: BC3 with a stored size of 0 still asks for 16
            // bytes.
            const unsigned int natural = PixelFormatUtils::getFormatByteSize(format);
            return natural > pixelByteSize ? natural : pixelByteSize;
        }
    }

    Vector ImageBase::getPixel(unsigned int x, unsigned int y, unsigned int zOrElement, unsigned int mip) const
    {
        const Vector zero(0.0f, 0.0f, 0.0f, 0.0f);
        const unsigned char* data = getDataPtr();
        if (data == nullptr)
            return zero;
        unsigned int element = 0;
        unsigned int z = 0;
        const MipDescriptor* level = locateLevel(zOrElement, mip, element, z);
        // The level's own size is the limit here, not that of level 0. The descriptor table may be
        // indexed with element and mip only after this null test.
        if (level == nullptr || x >= level->width || y >= level->height)
            return zero;

        // The sizes are widened to 64 bits before they are multiplied, so the products of
        // coordinates and pitches below do not wrap at 32 bits.
        const unsigned long long base = m_descriptors[element].mipOffsets[mip];
        const unsigned long long row = level->rowByteSize;
        const unsigned long long slice = level->sliceByteSize;
        const unsigned long long pixel = m_pixelOrBlockByteSize;
        const unsigned long long size = getDataByteSize();
        const unsigned long long lineStart = base + z * slice + y * row;

        // The unit's address and its byte count, refused silently when they lie outside the data.
        auto unitAt = [&](unsigned long long offset, unsigned long long count) -> const unsigned char* {
            return offset + count <= size ? data + offset : nullptr;
        };
        const unsigned int touched = bytesTouched(m_format, m_pixelOrBlockByteSize);

        switch (m_format)
        {
        case RGB8:
        case BGR8:
        case YUV444:
        {
            const unsigned char* p = unitAt(lineStart + x * pixel, 3);
            // Formats without alpha report an opaque one in the range of their channels: 255 here,
            // 1.0 for RGB32F. BGR8 is not swapped, so its x component is blue.
            return p != nullptr ? Vector(p[0], p[1], p[2], 255.0f) : zero;
        }
        case RGBA8:
        case BGRA8:
        {
            const unsigned char* p = unitAt(lineStart + x * pixel, 4);
            return p != nullptr ? Vector(p[0], p[1], p[2], p[3]) : zero;
        }
        case RGBA16F:
        {
            const unsigned char* p = unitAt(lineStart + x * pixel, 8);
            return p != nullptr ? Vector(readHalf(p), readHalf(p + 2), readHalf(p + 4), readHalf(p + 6)) : zero;
        }
        case RGB32F:
        {
            const unsigned char* p = unitAt(lineStart + x * pixel, 12);
            return p != nullptr ? Vector(readFloat(p), readFloat(p + 4), readFloat(p + 8), 1.0f) : zero;
        }
        case RGBA32F:
        {
            const unsigned char* p = unitAt(lineStart + x * pixel, 16);
            return p != nullptr ? Vector(readFloat(p), readFloat(p + 4), readFloat(p + 8), readFloat(p + 12)) : zero;
        }
        case YUV422:
        {
            // Two pixels share a unit, so x = 5 reads unit 2 and, being odd, takes its luma from
            // byte 2; U and V come from bytes 1 and 3 for both pixels.
            const unsigned char* p = unitAt(lineStart + (x / 2) * pixel, 4);
            return p != nullptr ? Vector(p[(x & 1) != 0 ? 2 : 0], p[1], p[3], 255.0f) : zero;
        }
        case YUV411:
        {
            // Byte positions of the four luma samples within a unit, skipping U at 2 and V at 5.
            // For x = 6 the unit is 1 and the sample index 2, which reads byte 3.
            static constexpr unsigned int kLuma[4] = {0, 1, 3, 4};
            const unsigned char* p = unitAt(lineStart + (x / 4) * pixel, 6);
            return p != nullptr ? Vector(p[kLuma[x % 4]], p[2], p[5], 255.0f) : zero;
        }
        case YUV420:
        {
            // Planes from the start of the data block: the layout knows a single level.
            const unsigned long long alignedHeight = PixelFormatUtils::getYuv420AlignedHeight(level->height);
            const unsigned char* luma = unitAt(y * row + x, 1);
            // A U, V pair serves 2 x 2 pixels, and clearing the low bit of x finds the start of
            // its pair. With a height of 20 the chroma plane starts at row 32, so pixel (3, 5)
            // reads its chroma at 34 * row + 2.
            const unsigned char* chroma = unitAt((alignedHeight + y / 2) * row + (x & ~1u), 2);
            return luma != nullptr && chroma != nullptr ? Vector(luma[0], chroma[0], chroma[1], 255.0f) : zero;
        }
        case BC1:
        case BC2:
        case BC3:
        {
            // For block formats the row byte size steps over a row of blocks, hence the division
            // of y by 4 as well as x. Pixel (6, 5) lies in block column 1 of block row 1.
            const unsigned char* block = unitAt(base + z * slice + (y / 4) * row + (x / 4) * pixel, touched);
            if (block == nullptr)
                return zero;
            unsigned char texels[64];
            if (m_format == BC1)
                BlockDecoder::decodeBc1(texels, block, 4, 16);
            else if (m_format == BC2)
                BlockDecoder::decodeBc2(texels, block, 4, 16);
            else
                BlockDecoder::decodeBc3(texels, block, 4, 16);
            // The block was decoded to 16 bytes a row and 4 a texel. Pixel (6, 5) is texel (2, 1)
            // of its block, at byte 16 * 1 + 4 * 2 = 24.
            const unsigned char* t = texels + 16 * (y % 4) + 4 * (x % 4);
            return Vector(t[0], t[1], t[2], t[3]);
        }
        default:
            // Reached only for a pixel inside an existing level, since the earlier tests return
            // without a message.
            LogManager::getInstanceRef().log(
                "Requesting a pixel on a texture for which format cannot be decoded. Aborting.", "ImageBase");
            return zero;
        }
    }

    void ImageBase::setPixel(Vector value, unsigned int x, unsigned int y, unsigned int zOrElement, unsigned int mip)
    {
        // The format is settled before anything else, so an unsupported one is logged even when
        // there is no data or the coordinates are outside. Block and subsampled formats are
        // refused because their pixels share bytes with neighbours.
        unsigned int channels = 0;
        switch (m_format)
        {
        case RGB8:
        case BGR8:
        case YUV444:
        case RGB32F:
            channels = 3;
            break;
        case RGBA8:
        case BGRA8:
        case RGBA16F:
        case RGBA32F:
            channels = 4;
            break;
        default:
            LogManager::getInstanceRef().log(
                "Requesting to set a pixel on a texture for which format cannot be encoded. Aborting.", "ImageBase");
            return;
        }

        unsigned char* data = getDataPtr();
        if (data == nullptr)
            return;
        unsigned int element = 0;
        unsigned int z = 0;
        const MipDescriptor* level = locateLevel(zOrElement, mip, element, z);
        if (level == nullptr || x >= level->width || y >= level->height)
            return;
        const unsigned long long offset = m_descriptors[element].mipOffsets[mip] +
                                          static_cast<unsigned long long>(z) * level->sliceByteSize +
                                          static_cast<unsigned long long>(y) * level->rowByteSize +
                                          static_cast<unsigned long long>(x) * m_pixelOrBlockByteSize;
        // Among the accepted formats only RGBA16F has 2-byte floats; RGB32F and RGBA32F use 4
        // bytes a channel.
        const unsigned int channelSize = PixelFormatUtils::isFormatFloatingPoint(m_format)
                                             ? (m_format == RGBA16F ? 2u : 4u)
                                             : 1u;
        // Tests the bytes that will really be written, not the pixel stride: RGB32F needs 3 * 4 =
        // 12 and RGBA16F 4 * 2 = 8. A pixel that does not fit is left wholly unwritten.
        if (offset + static_cast<unsigned long long>(channels) * channelSize > getDataByteSize())
            return;

        unsigned char* p = data + offset;
        // Three-channel formats never read the fourth entry, so value.w is dropped for them, and
        // padding after the channels keeps its old bytes.
        const float components[4] = {value.x, value.y, value.z, value.w};
        for (unsigned int i = 0; i < channels; ++i)
        {
            if (channelSize == 1)
                p[i] = pixelToByte(components[i]);
            else if (channelSize == 2)
                writeHalf(p + 2 * i, components[i]);
            else
                writeFloat(p + 4 * i, components[i]);
        }
    }
}
