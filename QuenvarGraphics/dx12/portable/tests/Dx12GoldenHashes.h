#pragma once

#include <cstdint>

// The hash steps the cache keys are defined with, written out here independently of the back-end's own, so
// that the tests check keys against their definition rather than against the code's output.
namespace dx12Golden
{
    // FNV-1a 64 over the low `bytes` bytes of the value, least significant first.
    inline uint64_t fnv(uint64_t value, int bytes)
    {
        uint64_t hash = 0xCBF29CE484222325ull;
        for (int i = 0; i < bytes; ++i)
        {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
        return hash;
    }

    inline uint64_t f4(uint32_t value) { return fnv(value, 4); }
    inline uint64_t f8(uint64_t value) { return fnv(value, 8); }
    inline uint64_t combine(uint64_t h, uint64_t x) { return h ^ (x + 0x9E3779B9ull + (h << 6) + (h >> 2)); }
}
