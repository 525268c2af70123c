#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    // An item ordered by a 96-bit key, high word first, carrying a 32-bit value along.
    struct RadixSortItem
    {
        uint64_t high;
        uint32_t low;
        uint32_t value;
    };

    // Sorts ascending by key, stably and in time linear in the item count: one counting pass per key byte,
    // least significant first, where bytes that every item shares cost no pass. The scratch vector is working
    // storage; its content on entry does not matter and on return is unspecified.
    QV_GRAPHICS_API void radixSort(std::vector<RadixSortItem>& items, std::vector<RadixSortItem>& scratch);
}
