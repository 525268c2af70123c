#pragma once

#include <QuenvarImages/Image.h>
#include <QuenvarImages/PixelFormatUtils.h>

#include <cstring>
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

    inline qvImages::AlignmentDescriptor alignment(unsigned int row, unsigned int pixel)
    {
        qvImages::AlignmentDescriptor layout{};
        layout.rowAlignment = row;
        layout.pixelAlignment = pixel;
        return layout;
    }

    inline std::vector<unsigned char> bytesOf(const qvImages::Image& image)
    {
        return std::vector<unsigned char>(image.getDataPtr(), image.getDataPtr() + image.getDataByteSize());
    }
}
