#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstddef>
#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The two steps every key of this back-end's caches is made of, so that keys built in different places
        // agree: a 64-bit FNV-1a over bytes, and the fold of one value into a running hash.
        constexpr uint64_t fnv1aOffset = 0xcbf29ce484222325ull;
        constexpr uint64_t fnv1aPrime = 0x100000001b3ull;

        inline uint64_t fnv1aBytes(uint64_t hash, const void* data, size_t size)
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
            {
                hash ^= bytes[i];
                hash *= fnv1aPrime;
            }
            return hash;
        }

        inline uint64_t fnv1a(uint64_t hash, const qvMemory::StringView& text)
        {
            return fnv1aBytes(hash, text.getData(), text.getSize());
        }

        inline uint64_t combineHash(uint64_t hash, uint64_t value)
        {
            return hash ^ (value + (hash << 6) + (hash >> 2) + 0x9e3779b9ull);
        }
    }
}
