#pragma once

#include <cstddef>
#include <cstdint>

namespace qvGraphics::gles
{
    // 64-bit FNV-1a over the 8 bytes of a pointer value, lowest byte first: the back-end's per-object maps
    // key on addresses, whose low bytes alone would cluster.
    inline uint64_t fnv1aOfPointer(const void* pointer)
    {
        uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
        uint64_t hash = 14695981039346656037ull;
        for (int i = 0; i < 8; ++i)
        {
            hash ^= value & 0xffu;
            hash *= 1099511628211ull;
            value >>= 8;
        }
        return hash;
    }

    struct PointerHash
    {
        size_t operator()(const void* pointer) const { return static_cast<size_t>(fnv1aOfPointer(pointer)); }
    };
}
