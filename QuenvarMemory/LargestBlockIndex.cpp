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

    size_t LargestBlockIndex::_search(size_t node, size_t first, size_t count, size_t limit, uint64_t size) const
    {
        if (first >= limit || _maxima[node] < size)
            return NONE;
        if (count == 1)
            return first;
        const size_t half = count / 2;
        const size_t right = _search(2 * node + 1, first + half, half, limit, size);
        return right != NONE ? right : _search(2 * node, first, half, limit, size);
    }

    size_t LargestBlockIndex::lastHolding(size_t limit, uint64_t size) const
    {
        return _capacity == 0 ? NONE : _search(1, 0, _capacity, limit, size);
    }
}
