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
    // visiting the pages that cannot. The maxima sit in flat arrays, read newest first: a change is a store
    // where a tree climbs a path of nodes, and a search reads the newest page's entry, then skips each
    // group of GROUP older pages whose bound is below the request. A change only raises a bound; a search
    // that reads a whole group in vain brings it down to what the group holds, so the bounds cost nothing on
    // a change that lowers a page's maxima.
    class QV_MEMORY_API LargestBlockIndex
    {
    public:
        static constexpr size_t NONE = ~size_t(0);
        // The plain largest block, then one per placement alignment.
        static constexpr int KINDS = 1 + FreeBlockRuns::ALIGNMENT_CLASSES;
        static constexpr size_t GROUP = 32;

        struct Maxima
        {
            uint64_t of[KINDS] = {};
        };

        // Page numbers grow by one from 0; a new number may be set at any time.
        void set(size_t page, const Maxima& maxima)
        {
            if (page >= _count)
                _grow(page);
            for (int kind = 0; kind < KINDS; ++kind)
            {
                _pages[kind][page] = maxima.of[kind];
                uint64_t& bound = _bounds[kind][page / GROUP];
                bound = bound > maxima.of[kind] ? bound : maxima.of[kind];
            }
        }

        // The highest page number below limit whose maximum of that kind holds size bytes, or NONE. A search
        // may tighten the groups' bounds.
        size_t lastHolding(int kind, size_t limit, uint64_t size)
        {
            const size_t end = limit < _count ? limit : _count;
            // The newest page first, before any bound: more searches stop there than at any other page.
            if (end > 0 && _pages[kind][end - 1] >= size)
                return end - 1;
            return _olderHolding(kind, end, size);
        }

    private:
        void _grow(size_t page);
        // As lastHolding, past the newest page.
        size_t _olderHolding(int kind, size_t end, uint64_t size);

        size_t _count = 0;
        // Kind by kind, so that a search reads the pages' values of its own kind only, eight to a line.
        std::vector<uint64_t> _pages[KINDS];
        // At least the maxima of each group of pages.
        std::vector<uint64_t> _bounds[KINDS];
    };
}
