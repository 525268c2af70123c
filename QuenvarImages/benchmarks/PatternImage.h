#pragma once

#include <QuenvarImages/Image.h>

#include <utility>

namespace qvImagesBenchmarks
{
    // A size x size image of the format whose byte i is i * 7 + (i >> shift), truncated to 8 bits.
    inline qvImages::Image makePatternImage(qvImages::PIXEL_FORMAT format, unsigned int size, unsigned int shift)
    {
        qvImages::Image probe(qvMemory::Buffer(), size, size, 1, format, 0, 0, 0);
        qvMemory::Buffer bytes(probe.getSliceByteSize(0));
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + (i >> shift));
        return qvImages::Image(std::move(bytes), size, size, 1, format, 0, 0, 0);
    }
}
