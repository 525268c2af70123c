/*
 * Turns one compressed block into 4 x 4 RGBA8 texels. BC2 and BC3 first unpack sixteen alphas from
 * the leading 8 bytes, while BC1 has no such part and takes alpha from its palette. Each format
 * then builds a four-entry palette from its 8-byte colour part, and a shared writer looks up every
 * texel's index in it. Values stay floats until the writer turns them into bytes. Nothing is kept
 * between calls, and buffer sizes are not checked.
 */
#include <QuenvarImages/BlockDecoder.h>

#include <cmath>

namespace qvImages
{
    namespace
    {
        // Channels use the 0 to 255 scale but may hold fractions, so that blends are not rounded
        // before the texel is written.
        struct Colour
        {
            float r, g, b, a;
        };

        // Low byte first, whatever the host's byte order: 0x34 0x12 gives 0x1234.
        unsigned int read16(const unsigned char* bytes) { return bytes[0] | (bytes[1] << 8); }

        // Halves away from zero.
        unsigned char blockValueToByte(float value)
        {
            const long rounded = std::lround(value);
            // Clamping comes before the cast, which would otherwise keep the low eight bits and
            // turn 256 into 0.
            return static_cast<unsigned char>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
        }

        Colour expand565(unsigned int value)
        {
            // Scaling by 255 before dividing makes the top value exact: 31 gives 7905 / 31 = 255,
            // and 16 gives 4080 / 31, about 131.6.
            return Colour{static_cast<float>(((value >> 11) & 31u) * 255u) / 31.0f,
                          static_cast<float>(((value >> 5) & 63u) * 255u) / 63.0f,
                          static_cast<float>((value & 31u) * 255u) / 31.0f, 255.0f};
        }

        // The colour part of every format: c0, c1 and sixteen 2-bit indices. BC1 alone has the three-colour
        // mode with transparent black.
        void colourPalette(const unsigned char* part, bool allowThreeColours, Colour palette[4])
        {
            const unsigned int c0 = read16(part);
            const unsigned int c1 = read16(part + 2);
            palette[0] = expand565(c0);
            palette[1] = expand565(c1);
            const Colour& a = palette[0];
            const Colour& b = palette[1];
            // The order of the two raw 16-bit values selects the mode, so swapping the endpoints
            // changes more than the index order. Equal values take the three-colour branch where
            // it is allowed.
            if (c0 > c1 || !allowThreeColours)
            {
                // Endpoint reds of 255 and 0 give 170 here and 85 in the next entry.
                palette[2] = Colour{(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3, 255.0f};
                palette[3] = Colour{(2 * b.r + a.r) / 3, (2 * b.g + a.g) / 3, (2 * b.b + a.b) / 3, 255.0f};
            }
            else
            {
                palette[2] = Colour{(a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, 255.0f};
                palette[3] = Colour{0.0f, 0.0f, 0.0f, 0.0f};
            }
        }

        // Writes the colour part's texels; alpha comes from the palette or, when given, from alphas.
        void writeTexels(unsigned char* destination, const unsigned char* part, const Colour palette[4],
                         const float* alphas, unsigned int pixelStride, unsigned int rowStride)
        {
            for (unsigned int y = 0; y < 4; ++y)
            {
                // One byte covers a row, with the leftmost texel in the lowest two bits: 0xE4
                // selects entries 0, 1, 2, 3 from left to right.
                const unsigned int indices = part[4 + y];
                unsigned char* row = destination + y * rowStride;
                for (unsigned int x = 0; x < 4; ++x)
                {
                    const Colour& colour = palette[(indices >> (2 * x)) & 3u];
                    unsigned char* texel = row + x * pixelStride;
                    texel[0] = blockValueToByte(colour.r);
                    texel[1] = blockValueToByte(colour.g);
                    texel[2] = blockValueToByte(colour.b);
                    texel[3] = blockValueToByte(alphas != nullptr ? alphas[4 * y + x] : colour.a);
                }
            }
        }
    }

    void BlockDecoder::decodeBc1(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                                 unsigned int rowStride)
    {
        Colour palette[4];
        colourPalette(block, true, palette);
        writeTexels(destination, block, palette, nullptr, pixelStride, rowStride);
    }

    void BlockDecoder::decodeBc2(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                                 unsigned int rowStride)
    {
        float alphas[16];
        for (unsigned int y = 0; y < 4; ++y)
        {
            // Each row is one 16-bit word with 4 bits per texel, the leftmost lowest. A nibble of
            // 8 becomes 2040 / 15 = 136.
            const unsigned int word = read16(block + 2 * y);
            for (unsigned int x = 0; x < 4; ++x)
                alphas[4 * y + x] = static_cast<float>(((word >> (4 * x)) & 15u) * 255u) / 15.0f;
        }
        Colour palette[4];
        colourPalette(block + 8, false, palette);
        writeTexels(destination, block + 8, palette, alphas, pixelStride, rowStride);
    }

    void BlockDecoder::decodeBc3(unsigned char* destination, const unsigned char* block, unsigned int pixelStride,
                                 unsigned int rowStride)
    {
        const float a0 = block[0];
        const float a1 = block[1];
        float levels[8] = {a0, a1};
        if (block[0] > block[1])
        {
            // Six blends in sevenths: endpoints 200 and 60 give (6 * 200 + 60) / 7 = 180 at index
            // 2 and 80 at index 7.
            for (unsigned int i = 2; i < 8; ++i)
                levels[i] = (static_cast<float>(8 - i) * a0 + static_cast<float>(i - 1) * a1) / 7.0f;
        }
        else
        {
            // Four blends in fifths, also used for equal endpoints: 50 and 100 give 60 at index 2
            // and 90 at index 5. The last two indices are left for full transparency and full
            // opacity.
            for (unsigned int i = 2; i < 6; ++i)
                levels[i] = (static_cast<float>(6 - i) * a0 + static_cast<float>(i - 1) * a1) / 5.0f;
            levels[6] = 0.0f;
            levels[7] = 255.0f;
        }

        float alphas[16];
        for (unsigned int half = 0; half < 2; ++half)
        {
            const unsigned char* bits = block + 2 + 3 * half;
            // The 48 index bits are read as two 24-bit halves, each holding exactly eight 3-bit
            // indices, so no index straddles them. The first half covers the upper two rows.
            const unsigned int packed = bits[0] | (bits[1] << 8) | (bits[2] << 16);
            for (unsigned int i = 0; i < 8; ++i)
                alphas[8 * half + i] = levels[(packed >> (3 * i)) & 7u];
        }
        Colour palette[4];
        colourPalette(block + 8, false, palette);
        writeTexels(destination, block + 8, palette, alphas, pixelStride, rowStride);
    }
}
