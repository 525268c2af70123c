#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/BufferView.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace qvImagesTests
{
    using DecodeFunction = qvImages::Image (*)(const qvMemory::BufferView<unsigned char>&,
                                               const qvImages::AlignmentDescriptor&);

    // Checks what any decoded image must satisfy: its description lies inside its own bytes.
    inline void expectConsistent(const qvImages::Image& image)
    {
        for (const qvImages::ImageDescriptor& d : image.getDescriptors())
        {
            ASSERT_EQ(d.mips.getSize(), d.mipOffsets.getSize());
            for (size_t j = 0; j < d.mips.getSize(); ++j)
            {
                const unsigned long long end =
                    static_cast<unsigned long long>(d.mipOffsets[j]) +
                    static_cast<unsigned long long>(d.mips[j].sliceByteSize) * (d.mips[j].depth == 0 ? 1 : d.mips[j].depth);
                EXPECT_LE(end, image.getDataByteSize());
            }
        }
    }

    // Decodes every prefix of the file and `mutations` seeded damaged copies of it, under several layouts.
    // Nothing is expected of the results but a clean return (the sanitizers watch the reads) and a
    // consistent description.
    inline void checkDecoderRobustness(DecodeFunction decode, const std::vector<unsigned char>& file,
                                       unsigned int seed, unsigned int mutations = 4000)
    {
        const qvImages::AlignmentDescriptor layouts[] = {
            {1, 1, 0, false, false}, {4, 1, 1, true, true}, {256, 4, 2, true, true}, {1, 8, 2, false, false}};
        auto run = [&](std::vector<unsigned char>& bytes, unsigned int which) {
            const qvImages::Image image = decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()),
                                                 layouts[which % 4]);
            expectConsistent(image);
        };

        for (size_t length = 0; length < file.size(); ++length)
        {
            std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            run(prefix, static_cast<unsigned int>(length));
        }

        std::mt19937 random(seed);
        const uint32_t extremes[] = {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x10000u, 0xFFFFu, 32u};
        for (unsigned int m = 0; m < mutations; ++m)
        {
            std::vector<unsigned char> damaged = file;
            const unsigned int edits = 1 + random() % 4;
            for (unsigned int e = 0; e < edits && !damaged.empty(); ++e)
            {
                if (random() % 3 == 0 && damaged.size() >= 4)
                {
                    // A header-sized field set to an extreme value.
                    const size_t limit = damaged.size() < 160 ? damaged.size() : 160;
                    const size_t at = (random() % (limit - 3)) & ~size_t(1);
                    const uint32_t value = extremes[random() % 8];
                    for (int i = 0; i < 4; ++i)
                        damaged[at + i] = static_cast<unsigned char>(value >> (8 * i));
                }
                else
                    damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
            }
            if (random() % 8 == 0)
                damaged.resize(random() % (damaged.size() + 1));
            run(damaged, m);
        }
    }
}
