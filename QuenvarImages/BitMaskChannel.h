#pragma once

#include <cstdint>

namespace qvImages
{
    // One channel of a pixel described by a bit mask (DDS pixel formats, BMP bit fields): the masked bits
    // scaled to a byte. The shift and scale are taken once; a zero mask gives `missing` (0 for a colour, 255
    // for alpha) instead of dividing by zero, and shifts never reach 32.
    struct BitMaskChannel
    {
        BitMaskChannel(uint32_t channelMask, unsigned char absent)
        : mask(channelMask), shift(trailingZeroBits(channelMask)), maximum(channelMask >> shift), missing(absent)
        {
        }

        unsigned char read(uint32_t pixel) const
        {
            if (maximum == 0)
                return missing;
            return static_cast<unsigned char>(((pixel & mask) >> shift) * 255ull / maximum);
        }

        static unsigned int trailingZeroBits(uint32_t value)
        {
            if (value == 0)
                return 0;
            unsigned int count = 0;
            while ((value & 1u) == 0)
            {
                value >>= 1;
                ++count;
            }
            return count;
        }

        uint32_t mask;
        unsigned int shift;
        unsigned long long maximum;
        unsigned char missing;
    };
}
