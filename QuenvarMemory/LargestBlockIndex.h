#pragma once

#include <QuenvarMemory/FreeBlockRuns.h>
#include <QuenvarMemory/MemoryApi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvMemory
{
    // The largest free block of every page of a pager, by page number (the order of making), and what it
    // holds at each placement alignment, so that the newest page that could hold a request is found without
    // visiting the pages that cannot. The kinds of maximum sit side by side in each node: a change climbs
    // one path of cache lines for all of them at once.
    class QV_MEMORY_API LargestBlockIndex
    {
    public:
        static constexpr size_t NONE = ~size_t(0);
        // The plain largest block, then one per placement alignment.
        static constexpr int KINDS = 1 + FreeBlockRuns::ALIGNMENT_CLASSES;

        struct Maxima
        {
            uint64_t of[KINDS] = {};
        };

        // Page numbers grow by one from 0; a new number may be set at any time.
        void set(size_t page, const Maxima& maxima);
        // The highest page number below limit whose maximum of that kind holds size bytes, or NONE.
        size_t lastHolding(int kind, size_t limit, uint64_t size) const;

    private:
        // A complete binary tree of maxima over _capacity leaves.
        std::vector<Maxima> _nodes;
        size_t _capacity = 0;
    };
}
