/*
 * Supplies the hash by which UiDataTracker's map finds a description from its name.
 */
#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    // 64-bit FNV-1a over a name's bytes: the trackers' maps are keyed by it.
    struct NameHash
    {
        static constexpr uint64_t OFFSET_BASIS = 0xcbf29ce484222325ull;
        static constexpr uint64_t PRIME = 0x100000001b3ull;

        static uint64_t hash(const qvMemory::StringView& name)
        {
            uint64_t value = OFFSET_BASIS;
            for (size_t i = 0; i < name.getSize(); ++i)
            {
                // Without the unsigned cast, a byte of 0x80 or above could sign-extend and flip
                // the upper 56 bits too.
                value ^= uint64_t(static_cast<unsigned char>(name.getData()[i]));
                value *= PRIME;
            }
            return value;
        }

        size_t operator()(const qvMemory::String& name) const { return size_t(hash(name)); }
    };
}
