#include <QuenvarMemory/LargestBlockIndex.h>

#include <algorithm>

namespace qvMemory
{
    void LargestBlockIndex::set(size_t page, uint64_t largest)
    {
        if (page >= _capacity)
        {
            size_t capacity = _capacity == 0 ? 16 : _capacity;
            while (capacity <= page)
                capacity *= 2;
            std::vector<uint64_t> grown(2 * capacity, 0);
            for (size_t leaf = 0; leaf < _capacity; ++leaf)
                grown[capacity + leaf] = _maxima[_capacity + leaf];
            for (size_t node = capacity - 1; node > 0; --node)
                grown[node] = std::max(grown[2 * node], grown[2 * node + 1]);
            _maxima.swap(grown);
            _capacity = capacity;
        }
        size_t node = _capacity + page;
        if (_maxima[node] == largest)
            return;
        _maxima[node] = largest;
        // Up to the first node whose maximum stays: those above it do not change either.
        for (node /= 2; node > 0; node /= 2)
        {
            const uint64_t maximum = std::max(_maxima[2 * node], _maxima[2 * node + 1]);
            if (_maxima[node] == maximum)
                break;
            _maxima[node] = maximum;
        }
    }

    size_t LargestBlockIndex::lastHolding(size_t limit, uint64_t size) const
    {
        if (_capacity == 0 || limit == 0)
            return NONE;
        // From the leaf just below the limit leftwards: the newest page usually holds the request, and is
        // then found at its leaf without a walk down from the root.
        size_t node = _capacity + std::min(limit, _capacity) - 1;
        while (_maxima[node] < size)
        {
            // Up while the node is a left child: everything before it lies before its parent too.
            while ((node & 1) == 0)
            {
                node /= 2;
                if (node == 1)
                    return NONE;
            }
            if (node == 1)
                return NONE;
            // The subtree just before this one.
            --node;
        }
        // Down to the rightmost leaf of the subtree that holds the request.
        while (node < _capacity)
            node = _maxima[2 * node + 1] >= size ? 2 * node + 1 : 2 * node;
        return node - _capacity;
    }
}
