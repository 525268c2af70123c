#include <QuenvarMemory/LargestBlockIndex.h>

namespace qvMemory
{
    void LargestBlockIndex::_grow(size_t page)
    {
        _pages.resize(page + 1);
        _bounds.resize(page / GROUP + 1);
    }

    size_t LargestBlockIndex::_olderHolding(int kind, size_t end, uint64_t size) const
    {
        // The page below end is read again, so that a group read in full counts all of its pages.
        size_t below = end;
        while (below > 0)
        {
            const size_t group = (below - 1) / GROUP;
            const size_t first = group * GROUP;
            if (_bounds[group].of[kind] >= size)
            {
                uint64_t most = 0;
                for (size_t page = below; page > first; --page)
                {
                    const uint64_t held = _pages[page - 1].of[kind];
                    if (held >= size)
                        return page - 1;
                    most = most > held ? most : held;
                }
                // Read in full: the bound becomes what the group holds. A group read from below its last
                // page may hold more above the pages read.
                const size_t groupEnd = first + GROUP < _pages.size() ? first + GROUP : _pages.size();
                if (below == groupEnd)
                    _bounds[group].of[kind] = most;
            }
            below = first;
        }
        return NONE;
    }
}
