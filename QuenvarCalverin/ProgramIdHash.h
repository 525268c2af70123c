#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvCalverin
{
    // The hashing the program families build their ids from, so that an id is the same on every platform:
    // FNV-1a 64 over little-endian bytes, and the usual combination step.
    inline uint64_t fnv1a64(const unsigned char* bytes, size_t size)
    {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (size_t index = 0; index < size; ++index)
        {
            hash ^= bytes[index];
            hash *= 0x100000001b3ull;
        }
        return hash;
    }

    // Over the value's bytes, least significant first whatever the machine's order.
    template <class Unsigned>
    uint64_t fnv1a64Of(Unsigned value)
    {
        unsigned char bytes[sizeof(Unsigned)];
        for (size_t byte = 0; byte < sizeof(Unsigned); ++byte)
            bytes[byte] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * byte));
        return fnv1a64(bytes, sizeof(bytes));
    }

    inline uint64_t combineHash(uint64_t h, uint64_t value)
    {
        return h ^ (value + 0x9e3779b9ull + (h << 6) + (h >> 2));
    }

    // -0.0 hashes like 0.0.
    inline uint32_t floatHashBits(float value)
    {
        const float stored = value == 0.0f ? 0.0f : value;
        uint32_t bits;
        std::memcpy(&bits, &stored, sizeof(bits));
        return bits;
    }
}
