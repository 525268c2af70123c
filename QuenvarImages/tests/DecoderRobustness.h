#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/BufferView.h>

#include <gtest/gtest.h>
#include <testSupport/ByteMutations.h>

#include <cstdint>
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

        qvTestSupport::forEachPrefixAndMutation(file, seed, mutations, run);
    }
}
