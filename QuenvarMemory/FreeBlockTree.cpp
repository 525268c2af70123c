/*
 * Implements a treap, a search tree by offset and a heap by priority, over nodes that name each
 * other by array index. Insert and erase cut the tree in two at an offset with _split and put the
 * parts back together with _merge; reshape leaves the links alone and rewrites one node. All three
 * call _update from the changed nodes upwards, so that each node's maxima cover its whole subtree.
 * firstFit relies on those maxima to skip subtrees, while the neighbour lookups and blocks use the
 * offset order alone.
 */
#include <QuenvarMemory/FreeBlockTree.h>

#include <algorithm>

namespace qvMemory
{
    // Before C++17, a static constexpr array indexed at run time needs this definition to link;
    // later standards accept it as redundant.
    constexpr uint64_t FreeBlockTree::PLACEMENT_ALIGNMENTS[];

    namespace
    {
        uint64_t alignedUp(uint64_t offset, uint64_t alignment)
        {
            // The remainder works for an alignment that is no power of two; zero would divide by
            // zero. Offset 100 at alignment 64 leaves 36, so the result is 100 + 28 = 128.
            const uint64_t rest = offset % alignment;
            return rest == 0 ? offset : offset + (alignment - rest);
        }

        uint64_t alignedCapacity(uint64_t offset, uint64_t size, uint64_t alignment)
        {
            const uint64_t gap = alignedUp(offset, alignment) - offset;
            // A gap that swallows the block gives 0, where the unsigned subtraction would wrap to
            // a huge capacity.
            return gap < size ? size - gap : 0;
        }
    }

    FreeBlockTree::Index FreeBlockTree::_make(uint64_t offset, uint64_t size)
    {
        // xorshift: the priorities only need to look random to keep the tree balanced.
        _seed ^= _seed << 13;
        _seed ^= _seed >> 17;
        _seed ^= _seed << 5;
        // A new node is a leaf, so its own block supplies the maxima of its subtree.
        Node node = {offset, size, size, {}, _seed, NIL, NIL};
        for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
            node.largestAligned[index] = alignedCapacity(offset, size, PLACEMENT_ALIGNMENTS[index]);
        if (!_recycled.empty())
        {
            const Index index = _recycled.back();
            _recycled.pop_back();
            _nodes[index] = node;
            return index;
        }
        _nodes.push_back(node);
        return static_cast<Index>(_nodes.size() - 1);
    }

    // Both children's maxima must be right already, hence the calls run from the bottom up.
    // Starting again from the node's own block lets a maximum fall as well as rise.
    void FreeBlockTree::_update(Index node)
    {
        Node& n = _nodes[node];
        n.largest = n.size;
        for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
            n.largestAligned[index] = alignedCapacity(n.offset, n.size, PLACEMENT_ALIGNMENTS[index]);
        for (Index child : {n.left, n.right})
            if (child != NIL)
            {
                const Node& c = _nodes[child];
                n.largest = std::max(n.largest, c.largest);
                for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
                    n.largestAligned[index] = std::max(n.largestAligned[index], c.largestAligned[index]);
            }
    }

    void FreeBlockTree::_split(Index node, uint64_t offset, Index& before, Index& from)
    {
        if (node == NIL)
        {
            before = from = NIL;
            return;
        }
        if (_nodes[node].offset < offset)
        {
            // The child link is passed both by value and as the output, so the recursion reads the
            // old subtree and then writes the trimmed one in its place. The references into _nodes
            // hold because a split adds no node.
            _split(_nodes[node].right, offset, _nodes[node].right, from);
            before = node;
        }
        else
        {
            _split(_nodes[node].left, offset, before, _nodes[node].left);
            from = node;
        }
        _update(node);
    }

    // Every offset under before must lie below those under after, as no offsets are compared here.
    // The root with the higher priority stays on top, which keeps the heap order.
    FreeBlockTree::Index FreeBlockTree::_merge(Index before, Index after)
    {
        if (before == NIL)
            return after;
        if (after == NIL)
            return before;
        if (_nodes[before].priority > _nodes[after].priority)
        {
            _nodes[before].right = _merge(_nodes[before].right, after);
            _update(before);
            return before;
        }
        _nodes[after].left = _merge(before, _nodes[after].left);
        _update(after);
        return after;
    }

    void FreeBlockTree::insert(uint64_t offset, uint64_t size)
    {
        Index before;
        Index from;
        _split(_root, offset, before, from);
        // _make may move the node array; only indices are held across it, so they stay valid.
        _root = _merge(_merge(before, _make(offset, size)), from);
    }

    void FreeBlockTree::erase(uint64_t offset)
    {
        Index before;
        Index from;
        _split(_root, offset, before, from);
        Index exact;
        Index after;
        // Offsets are unique, so cutting again at offset + 1 isolates at most one node. With no
        // match exact is NIL, and the merge restores the same set of blocks.
        _split(from, offset + 1, exact, after);
        if (exact != NIL)
            _recycled.push_back(exact);
        _root = _merge(before, after);
    }

    bool FreeBlockTree::_reshape(Index node, uint64_t offset, uint64_t newOffset, uint64_t newSize)
    {
        if (node == NIL)
            return false;
        Node& n = _nodes[node];
        if (n.offset == offset)
        {
            // The search key changes without relinking, which keeps the tree ordered only while
            // the new offset stays between the neighbouring blocks.
            n.offset = newOffset;
            n.size = newSize;
        }
        else if (!_reshape(offset < n.offset ? n.left : n.right, offset, newOffset, newSize))
            return false;
        // Only the nodes on the way down hold the block in their subtree: the rest keep their maxima.
        _update(node);
        return true;
    }

    void FreeBlockTree::reshape(uint64_t offset, uint64_t newOffset, uint64_t newSize)
    {
        _reshape(_root, offset, newOffset, newSize);
    }

    std::pair<uint64_t, uint64_t> FreeBlockTree::atOrBefore(uint64_t offset) const
    {
        std::pair<uint64_t, uint64_t> found(NONE, 0);
        for (Index node = _root; node != NIL;)
        {
            const Node& n = _nodes[node];
            if (n.offset <= offset)
            {
                // Only a greater offset can improve on this one, and those are to the right, so
                // the last block recorded is the nearest.
                found = {n.offset, n.size};
                node = n.right;
            }
            else
                node = n.left;
        }
        return found;
    }

    std::pair<uint64_t, uint64_t> FreeBlockTree::after(uint64_t offset) const
    {
        std::pair<uint64_t, uint64_t> found(NONE, 0);
        for (Index node = _root; node != NIL;)
        {
            const Node& n = _nodes[node];
            if (n.offset > offset)
            {
                found = {n.offset, n.size};
                node = n.left;
            }
            else
                node = n.right;
        }
        return found;
    }

    FreeBlockTree::Neighbours FreeBlockTree::around(uint64_t offset) const
    {
        Neighbours found = {{NONE, 0}, {NONE, 0}};
        for (Index node = _root; node != NIL;)
        {
            const Node& n = _nodes[node];
            // Each node visited is a candidate for one side or the other, so a single descent
            // settles both.
            if (n.offset <= offset)
            {
                found.atOrBefore = {n.offset, n.size};
                node = n.right;
            }
            else
            {
                found.after = {n.offset, n.size};
                node = n.left;
            }
        }
        return found;
    }

    FreeBlockTree::Index FreeBlockTree::_firstFit(Index node, uint64_t size, uint64_t alignment, int alignmentClass) const
    {
        // At a placement alignment, a subtree that passes holds a fit for any size above 0.
        // Otherwise only the plain size is tested, and the search may come back empty from a
        // subtree whose blocks lose too much to alignment.
        if (node == NIL || (alignmentClass >= 0 ? _nodes[node].largestAligned[alignmentClass] : _nodes[node].largest) < size)
            return NIL;
        const Index left = _firstFit(_nodes[node].left, size, alignment, alignmentClass);
        if (left != NIL)
            return left;
        const Node& n = _nodes[node];
        // Testing the size first keeps n.size - size from wrapping. For a block of 200 bytes at
        // offset 100 and alignment 64, the gap is 28: a request of 172 just fits, one of 173 does
        // not.
        if (n.size >= size && alignedUp(n.offset, alignment) - n.offset <= n.size - size)
            return node;
        return _firstFit(n.right, size, alignment, alignmentClass);
    }

    std::pair<uint64_t, uint64_t> FreeBlockTree::firstFit(uint64_t size, uint64_t alignment) const
    {
        const Index node = _firstFit(_root, size, alignment, classOf(alignment));
        return node == NIL ? std::pair<uint64_t, uint64_t>(NONE, 0) : std::pair<uint64_t, uint64_t>(_nodes[node].offset, _nodes[node].size);
    }

    std::vector<std::pair<uint64_t, uint64_t>> FreeBlockTree::blocks() const
    {
        std::vector<std::pair<uint64_t, uint64_t>> result;
        std::vector<Index> stack;
        // The stack holds the nodes whose left subtrees are being walked; the loop ends once it is
        // empty and no right subtree remains.
        for (Index node = _root; node != NIL || !stack.empty();)
        {
            while (node != NIL)
            {
                stack.push_back(node);
                node = _nodes[node].left;
            }
            node = stack.back();
            stack.pop_back();
            result.emplace_back(_nodes[node].offset, _nodes[node].size);
            node = _nodes[node].right;
        }
        return result;
    }
}
