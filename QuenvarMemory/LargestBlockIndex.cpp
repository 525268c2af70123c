#include <QuenvarMemory/LargestBlockIndex.h>

namespace qvMemory
{
    void LargestBlockIndex::_grow(size_t page)
    {
        _count = page + 1;
        for (int kind = 0; kind < KINDS; ++kind)
        {
            _pages[kind].resize(_count);
            _bounds[kind].resize(page / GROUP + 1);
        }
    }

    size_t LargestBlockIndex::_olderHolding(int kind, size_t end, uint64_t size)
    {
        // The page below end is read again, so that a group read in full counts all of its pages.
        const uint64_t* const pages = _pages[kind].data();
        uint64_t* const bounds = _bounds[kind].data();
        size_t below = end;
        while (below > 0)
        {
            const size_t group = (below - 1) / GROUP;
            const size_t first = group * GROUP;
            if (bounds[group] >= size)
            {
                uint64_t most = 0;
                for (size_t page = below; page > first; --page)
                {
                    const uint64_t held = pages[page - 1];
                    if (held >= size)
                        return page - 1;
                    most = most > held ? most : held;
                }
                // Read in full: the bound becomes what the group holds. A group read from below its last
                // page may hold more above the pages read.
                const size_t groupEnd = first + GROUP < _count ? first + GROUP : _count;
                if (below == groupEnd)
                    bounds[group] = most;
            }
            below = first;
        }
        return NONE;
    }
}
