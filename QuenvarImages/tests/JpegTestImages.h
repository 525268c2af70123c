/*
 * Builds repeatable test pictures and the byte layouts the JPEG scan encoder reads. Data runs from
 * a Pattern, which holds the reference samples, through makeLayout, which rearranges them for one
 * subsampling, to encodePattern, which points the encoder at those bytes and returns the coded
 * stream. Tests can compare decoded pixels with Pattern::at and turn the summed squared error into
 * decibels with psnr. BitSink stands apart: it assembles an entropy-coded bit stream by hand and
 * needs finish after the last put.
 */
#pragma once

#include <QuenvarImages/jpeg/JpgScanEncoder.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Synthetic photographic-like samples and YUV layouts shared by the JPEG tests.
namespace jpegTest
{
    // A smooth pattern with mild noise, per channel 0..2.
    struct Pattern
    {
        unsigned int width;
        unsigned int height;
        std::vector<unsigned char> samples; // width * height * 3

        Pattern(unsigned int w, unsigned int h, unsigned int seed = 1) : width(w), height(h), samples(w * h * 3)
        {
            // The generator starts from the seed alone, so equal sizes and seeds give the same
            // picture on every run with one standard library.
            std::mt19937 random(seed);
            std::uniform_int_distribution<int> noise(-3, 3);
            for (unsigned int y = 0; y < h; ++y)
                for (unsigned int x = 0; x < w; ++x)
                    for (unsigned int c = 0; c < 3; ++c)
                    {
                        // The waves stay within 100 of 128 and the noise adds at most 3, so
                        // samples lie between 25 and 231 and the clamp below is only a guard.
                        const double v = 128 + 70 * std::sin(0.05 * x + 1.3 * c) * std::cos(0.04 * y - 0.7 * c) +
                                         30 * std::sin(0.011 * (x + y) * (c + 1));
                        int s = static_cast<int>(v) + noise(random);
                        s = s < 0 ? 0 : (s > 255 ? 255 : s);
                        samples[(y * w + x) * 3 + c] = static_cast<unsigned char>(s);
                    }
        }

        unsigned char at(unsigned int x, unsigned int y, unsigned int c) const
        {
            return samples[(y * width + x) * 3 + c];
        }
    };

    // The pattern in one of the encoder's YUV layouts (1 = 4:4:4, 2 = 4:2:2, 3 = 4:2:0); chroma of the
    // subsampled layouts is taken from the top-left pixel of each group.
    struct Layout
    {
        std::vector<unsigned char> bytes;
        unsigned int rowByteSize = 0;
        unsigned int pixelByteSize = 0;
    };

    inline Layout makeLayout(const Pattern& p, int subsampling)
    {
        Layout l;
        if (subsampling == 1)
        {
            l.pixelByteSize = 3;
            l.rowByteSize = p.width * 3;
            l.bytes = p.samples;
        }
        else if (subsampling == 2)
        {
            l.pixelByteSize = 4;
            // An odd width still takes a whole four-byte unit: 5 pixels need 3 units, 12 bytes.
            // The second luma of that last unit keeps the zero from assign.
            l.rowByteSize = (p.width + 1) / 2 * 4;
            l.bytes.assign(l.rowByteSize * p.height, 0);
            for (unsigned int y = 0; y < p.height; ++y)
                for (unsigned int x = 0; x < p.width; ++x)
                {
                    // Pixel 3 falls in the unit at byte 4 and, being odd, writes its luma to byte
                    // 2 of it.
                    unsigned char* unit = &l.bytes[y * l.rowByteSize + x / 2 * 4];
                    unit[(x & 1) * 2] = p.at(x, y, 0);
                    if ((x & 1) == 0)
                    {
                        unit[1] = p.at(x, y, 1);
                        unit[3] = p.at(x, y, 2);
                    }
                }
        }
        else
        {
            l.pixelByteSize = 1;
            l.rowByteSize = (p.width + 1) & ~1u;
            // Chroma starts after the luma height rounded up to 16 rows. A 5 x 17 picture has
            // 6-byte rows, 32 luma rows and 9 chroma rows, 246 bytes.
            const unsigned int aligned = (p.height + 15) & ~15u;
            l.bytes.assign(l.rowByteSize * (aligned + (p.height + 1) / 2), 0);
            for (unsigned int y = 0; y < p.height; ++y)
                for (unsigned int x = 0; x < p.width; ++x)
                {
                    l.bytes[y * l.rowByteSize + x] = p.at(x, y, 0);
                    if ((x & 1) == 0 && (y & 1) == 0)
                    {
                        // Here x is even, so it is also the byte offset of the pair; the even row
                        // size leaves room for its second byte when the width is odd.
                        unsigned char* pair = &l.bytes[(aligned + y / 2) * l.rowByteSize + x];
                        pair[0] = p.at(x, y, 1);
                        pair[1] = p.at(x, y, 2);
                    }
                }
        }
        return l;
    }

    // The pattern coded by the baseline encoder in the given layout.
    inline qvMemory::Buffer encodePattern(const Pattern& p, int subsampling, float quality)
    {
        const Layout l = makeLayout(p, subsampling);
        qvImages::JpgYuvSource source;
        // The source only points into l, which therefore has to outlive the encode call.
        source.data = l.bytes.data();
        source.width = p.width;
        source.height = p.height;
        source.rowByteSize = l.rowByteSize;
        source.pixelByteSize = l.pixelByteSize;
        source.subsampling = subsampling;
        return qvImages::JpgScanEncoder::encode(source, quality);
    }

    // The count is the number of samples summed. A mean squared error of 1 gives about 48.1 dB; a
    // zero sum would divide by zero, so it returns a fixed 99.
    inline double psnr(double squaredErrorSum, double count)
    {
        if (squaredErrorSum == 0)
            return 99.0;
        return 10 * std::log10(255.0 * 255.0 * count / squaredErrorSum);
    }

    // Writes bits most significant first, stuffing 0x00 after 0xFF, padding the end with 1-bits.
    struct BitSink
    {
        std::vector<unsigned char> bytes;
        unsigned int accumulator = 0;
        unsigned int count = 0;

        // Takes the low n bits of the value: put(5, 3) appends 1, 0, 1. Zero n appends nothing.
        void put(unsigned int bits, unsigned int n)
        {
            for (unsigned int i = n; i-- > 0;)
            {
                accumulator = accumulator << 1 | ((bits >> i) & 1);
                if (++count == 8)
                {
                    bytes.push_back(static_cast<unsigned char>(accumulator));
                    if ((accumulator & 0xFF) == 0xFF)
                        bytes.push_back(0);
                    accumulator = 0;
                    count = 0;
                }
            }
        }
        // Adds nothing when the last byte is already full. Padding goes through put, so a final
        // byte that becomes 0xFF is stuffed too.
        void finish()
        {
            while (count != 0)
                put(1, 1);
        }
    };
}
