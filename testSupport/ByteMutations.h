#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qvTestSupport
{
    // Hands `run` every prefix of the file, then `mutations` seeded damaged copies of it (bytes changed,
    // header-sized fields set to extreme values, truncations), each with its running number. A decoder under
    // test must return cleanly from each; the sanitizers watch its reads.
    template <class Run>
    void forEachPrefixAndMutation(const std::vector<unsigned char>& file, unsigned int seed, unsigned int mutations, Run run)
    {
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
