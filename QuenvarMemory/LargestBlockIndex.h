#pragma once

#include <QuenvarMemory/MemoryApi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvMemory
{
    // The largest free block of every page of a pager, by page number (the order of making), so that the
    // newest page that could hold a request is found without visiting the pages that cannot.
    class QV_MEMORY_API LargestBlockIndex
    {
    public:
        static constexpr size_t NONE = ~size_t(0);

        // Page numbers grow by one from 0; a new number may be set at any time.
        void set(size_t page, uint64_t largest);
        // The highest page number below limit whose largest block holds size bytes, or NONE.
        size_t lastHolding(size_t limit, uint64_t size) const;

    private:
        // A complete binary tree of maxima over _capacity leaves.
        std::vector<uint64_t> _maxima;
        size_t _capacity = 0;
    };
}
