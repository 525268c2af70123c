/*
 * Builds small images for the codec and conversion tests and reads their bytes back. Tests give
 * channel values as floats, which are packed into the format's own storage and handed to an image
 * that owns them. Larger mip chains get a repeatable pattern instead, so two runs compare equal.
 */
#pragma once

#include <QuenvarImages/Image.h>
#include <QuenvarImages/PixelFormatUtils.h>

#include <cstring>
#include <utility>
#include <vector>

namespace qvImagesTests
{
    // Packs channel values as the format stores them: floats for the float formats, bytes otherwise.
    inline qvMemory::Buffer packChannels(qvImages::PIXEL_FORMAT format, const std::vector<float>& channels)
    {
        if (qvImages::PixelFormatUtils::isFormatFloatingPoint(format))
        {
            qvMemory::Buffer bytes(channels.size() * sizeof(float));
            std::memcpy(bytes.getData(), channels.data(), bytes.getSize());
            return bytes;
        }
        qvMemory::Buffer bytes(channels.size());
        // Fractions are cut off. Values must lie within 0 to 255, because converting a float that
        // the byte cannot hold is undefined.
        for (size_t i = 0; i < channels.size(); ++i)
            bytes[i] = static_cast<unsigned char>(channels[i]);
        return bytes;
    }

    // A one-level image of packed pixels, sizes derived.
    inline qvImages::Image packedImage(qvImages::PIXEL_FORMAT format, unsigned int width, unsigned int height,
                                       const std::vector<float>& channels)
    {
        return qvImages::Image(packChannels(format, channels), width, height, 1, format, 0, 0, 0);
    }

    // A mip chain (every element alike) filled with a byte pattern, or with small float values for the float
    // formats.
    inline qvImages::Image patternedImage(unsigned int width, unsigned int height, unsigned int depth,
                                          unsigned int elements, unsigned int levels, qvImages::PIXEL_FORMAT format)
    {
        // Built on an empty buffer just to have the image work out its mip layout. The sum of
        // those level sizes over the elements is the buffer size for the real image.
        qvImages::Image probe(qvMemory::Buffer(), width, height, depth, elements, levels, format, 0);
        unsigned long long size = 0;
        for (const qvImages::ImageDescriptor& d : probe.getDescriptors())
            for (const qvImages::MipDescriptor& m : d.mips)
                size += m.byteSize;
        qvMemory::Buffer bytes(static_cast<size_t>(size));
        // As 37 is odd, the pattern runs through all 256 byte values before it repeats: 11, 48, 85
        // and so on.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + 11);
        if (qvImages::PixelFormatUtils::isFormatFloatingPoint(format))
            for (size_t i = 0; i + 4 <= bytes.getSize(); i += 4)
            {
                // Replaces the byte pattern, which could form NaN, with multiples of 1/8 from 0 to
                // 12, which a float holds exactly. At i = 100 the value is 3 / 8 = 0.375.
                const float value = static_cast<float>(i % 97) / 8.0f;
                std::memcpy(bytes.getData() + i, &value, 4);
            }
        return qvImages::Image(std::move(bytes), width, height, depth, elements, levels, format, 0);
    }

    inline qvImages::AlignmentDescriptor alignment(unsigned int row, unsigned int pixel)
    {
        qvImages::AlignmentDescriptor layout{};
        layout.rowAlignment = row;
        layout.pixelAlignment = pixel;
        return layout;
    }

    // Copies the whole data block, so row and pixel padding count in comparisons too.
    inline std::vector<unsigned char> bytesOf(const qvImages::Image& image)
    {
        return std::vector<unsigned char>(image.getDataPtr(), image.getDataPtr() + image.getDataByteSize());
    }
}
