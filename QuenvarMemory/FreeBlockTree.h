#pragma once

#include <QuenvarMemory/MemoryApi.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qvMemory
{
    // The free blocks of one page, ordered by offset, each node also knowing the largest block below it and,
    // for each of the device's placement alignments, the most bytes a block below it holds from its first
    // multiple of that alignment: the first block in offset order that fits a request once aligned is found
    // without walking the blocks that are too small (at a placement alignment, too small once aligned), and
    // the page's largest block is known at once.
    // A randomised balanced tree whose nodes live in one array and are recycled, so that steady use
    // allocates nothing.
    class QV_MEMORY_API FreeBlockTree
    {
    public:
        static constexpr uint64_t NONE = ~0ull;
        // The alignments of the device's placed resources: 64 KiB, and 4 MiB for the large ones.
        static constexpr int ALIGNMENT_CLASSES = 2;
        static constexpr uint64_t PLACEMENT_ALIGNMENTS[ALIGNMENT_CLASSES] = {64ull << 10, 4ull << 20};
        // The class of an alignment, or -1 when it is none of them.
        static int classOf(uint64_t alignment)
        {
            for (int index = 0; index < ALIGNMENT_CLASSES; ++index)
                if (PLACEMENT_ALIGNMENTS[index] == alignment)
                    return index;
            return -1;
        }

        bool empty() const { return _root == NIL; }
        // Zero when empty.
        uint64_t largest() const { return _root == NIL ? 0 : _nodes[_root].largest; }
        // The most bytes one block holds from its first multiple of that class's alignment; zero when empty.
        uint64_t largestAligned(int alignmentClass) const { return _root == NIL ? 0 : _nodes[_root].largestAligned[alignmentClass]; }

        // The offset must not be in the tree yet.
        void insert(uint64_t offset, uint64_t size);
        // Does nothing when no block starts there.
        void erase(uint64_t offset);
        // The block at offset becomes (newOffset, newSize) in place, which must keep it between its
        // neighbours: what taking from either end of a block or merging a freed neighbour into it does.
        // Cheaper than an erase and an insert, since the tree keeps its shape. Does nothing when no block
        // starts at offset.
        void reshape(uint64_t offset, uint64_t newOffset, uint64_t newSize);
        // The block (offset, size) with the greatest offset not above offset, or offset NONE.
        std::pair<uint64_t, uint64_t> atOrBefore(uint64_t offset) const;
        // The block with the smallest offset above offset, or offset NONE.
        std::pair<uint64_t, uint64_t> after(uint64_t offset) const;
        // Both of them, found in one walk down.
        struct Neighbours
        {
            std::pair<uint64_t, uint64_t> atOrBefore;
            std::pair<uint64_t, uint64_t> after;
        };
        Neighbours around(uint64_t offset) const;
        // The first block in offset order holding size bytes from its first multiple of the alignment (the
        // alignment above 0), or offset NONE.
        std::pair<uint64_t, uint64_t> firstFit(uint64_t size, uint64_t alignment) const;
        // Every block, in offset order.
        std::vector<std::pair<uint64_t, uint64_t>> blocks() const;

    private:
        using Index = uint32_t;
        static constexpr Index NIL = ~0u;

        struct Node
        {
            uint64_t offset;
            uint64_t size;
            uint64_t largest;
            uint64_t largestAligned[ALIGNMENT_CLASSES];
            uint32_t priority;
            Index left;
            Index right;
        };

        Index _make(uint64_t offset, uint64_t size);
        void _update(Index node);
        // Splits into the blocks before offset and those from offset on.
        void _split(Index node, uint64_t offset, Index& before, Index& from);
        Index _merge(Index before, Index after);
        Index _firstFit(Index node, uint64_t size, uint64_t alignment, int alignmentClass) const;
        bool _reshape(Index node, uint64_t offset, uint64_t newOffset, uint64_t newSize);

        std::vector<Node> _nodes;
        std::vector<Index> _recycled;
        Index _root = NIL;
        uint32_t _seed = 0x9E3779B9u;
    };
}
