#include <QuenvarMemory/LargestBlockIndex.h>

#include <algorithm>

namespace qvMemory
{
    namespace
    {
        // Whether any kind of the node changed.
        bool raiseFrom(LargestBlockIndex::Maxima& node, const LargestBlockIndex::Maxima& left, const LargestBlockIndex::Maxima& right)
        {
            bool changed = false;
            for (int kind = 0; kind < LargestBlockIndex::KINDS; ++kind)
            {
                const uint64_t maximum = std::max(left.of[kind], right.of[kind]);
                changed |= node.of[kind] != maximum;
                node.of[kind] = maximum;
            }
            return changed;
        }

        // Whether any kind of the node rose to the grown leaf's maximum.
        bool raiseTo(LargestBlockIndex::Maxima& node, const LargestBlockIndex::Maxima& grown)
        {
            // Without a branch a kind: which kinds a free raises is random.
            bool raised = false;
            for (int kind = 0; kind < LargestBlockIndex::KINDS; ++kind)
            {
                raised |= node.of[kind] < grown.of[kind];
                node.of[kind] = std::max(node.of[kind], grown.of[kind]);
            }
            return raised;
        }
    }

    void LargestBlockIndex::set(size_t page, const Maxima& maxima)
    {
        if (page >= _capacity)
        {
            size_t capacity = _capacity == 0 ? 16 : _capacity;
            while (capacity <= page)
                capacity *= 2;
            std::vector<Maxima> grown(2 * capacity);
            for (size_t leaf = 0; leaf < _capacity; ++leaf)
                grown[capacity + leaf] = _nodes[_capacity + leaf];
            for (size_t node = capacity - 1; node > 0; --node)
                raiseFrom(grown[node], grown[2 * node], grown[2 * node + 1]);
            _nodes.swap(grown);
            _capacity = capacity;
        }
        size_t node = _capacity + page;
        const Maxima before = _nodes[node];
        _nodes[node] = maxima;
        bool grewOnly = true;
        for (int kind = 0; kind < KINDS; ++kind)
            grewOnly &= maxima.of[kind] >= before.of[kind];
        // Up to the first node whose maxima all stay: those above it do not change either. A maximum that
        // grew is the new maximum of every node it reaches, so no sibling needs reading then (a free only ever
        // grows a page's maxima).
        for (node /= 2; node > 0; node /= 2)
        {
            const bool changed = grewOnly ? raiseTo(_nodes[node], maxima)
                                          : raiseFrom(_nodes[node], _nodes[2 * node], _nodes[2 * node + 1]);
            if (!changed)
                break;
        }
    }

    size_t LargestBlockIndex::lastHolding(int kind, size_t limit, uint64_t size) const
    {
        if (_capacity == 0 || limit == 0)
            return NONE;
        // From the leaf just below the limit leftwards: the newest page usually holds the request, and is
        // then found at its leaf without a walk down from the root.
        size_t node = _capacity + std::min(limit, _capacity) - 1;
        while (_nodes[node].of[kind] < size)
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
            node = _nodes[2 * node + 1].of[kind] >= size ? 2 * node + 1 : 2 * node;
        return node - _capacity;
    }
}
