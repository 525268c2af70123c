#pragma once

// The pixels of a frame or texture read back, as the picture tests compare them.

#include <QuenvarImages/Image.h>

#include <cmath>
#include <vector>

namespace qvRenderTests
{
    struct Rgba
    {
        int r, g, b, a;
    };

    // Four bytes a pixel in red, green, blue, alpha order, rows packed, whatever the image's row pitch and
    // channel order.
    struct Picture
    {
        unsigned int width = 0;
        unsigned int height = 0;
        std::vector<unsigned char> rgba;

        Rgba at(unsigned int x, unsigned int y) const
        {
            const unsigned char* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            return {pixel[0], pixel[1], pixel[2], pixel[3]};
        }
        Rgba centre() const { return at(width / 2, height / 2); }
    };

    inline Picture packed(const qvImages::Image& image)
    {
        Picture picture;
        if (image.getDataPtr() == nullptr)
            return picture;
        picture.width = image.getWidth(0);
        picture.height = image.getHeight(0);
        const unsigned int rowBytes = image.getRowByteSize(0);
        const bool bgra = image.getFormat() == qvImages::BGRA8;
        for (unsigned int row = 0; row < picture.height; ++row)
            for (unsigned int x = 0; x < picture.width; ++x)
            {
                const unsigned char* pixel = image.getDataPtr() + row * rowBytes + x * 4;
                picture.rgba.insert(picture.rgba.end(),
                                    {bgra ? pixel[2] : pixel[0], pixel[1], bgra ? pixel[0] : pixel[2], pixel[3]});
            }
        return picture;
    }

    // The byte a linear value is stored as, sRGB-encoded into a gamma-corrected target.
    inline int encoded(float linear, bool gammaCorrected)
    {
        float value = linear;
        if (gammaCorrected)
            value = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        return static_cast<int>(std::lround(value * 255.0f));
    }
}
