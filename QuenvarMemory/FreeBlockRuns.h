#pragma once

#include <QuenvarMemory/InlineVector.h>
#include <QuenvarMemory/MemoryApi.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qvMemory
{
    // The free blocks of one page in offset order, kept in short sorted runs of at most RUN_CAPACITY
    // blocks. Each run, and the whole set, knows its largest block and, for each of the device's placement
    // alignments, the most bytes one of its blocks holds from its first multiple of that alignment: a
    // first-fit search skips the runs that cannot hold the request and scans the others, contiguous
    // offsets and sizes, in order. A page holds some tens of free blocks in steady use, where a scan of a
    // short array costs a fraction of a walk down a tree; a run splits when full and joins a neighbour when
    // both are sparse, so a page fragmented into many thousands of blocks still costs a run count and a
    // run's length, not the block count. The arrays keep their room: steady use allocates nothing.
    class QV_MEMORY_API FreeBlockRuns
    {
    public:
        using Block = std::pair<uint64_t, uint64_t>;

        static constexpr uint64_t NONE = ~0ull;
        // The alignments of the device's placed resources: 64 KiB, and 4 MiB for the large ones.
        static constexpr int ALIGNMENT_CLASSES = 2;
        static constexpr uint64_t PLACEMENT_ALIGNMENTS[ALIGNMENT_CLASSES] = {64ull << 10, 4ull << 20};
        static constexpr uint32_t RUN_CAPACITY = 16;
        // How many runs' first offsets and maxima the set holds inside itself before they go to the heap:
        // most pages in steady use have two to five runs.
        static constexpr uint32_t INLINE_RUNS = 4;

        // The class of an alignment, or -1 when it is none of them. Chosen without a branch: the requests'
        // alignments come in random order, and a wrong guess costs more than the compares.
        static int classOf(uint64_t alignment)
        {
            int found = -1;
            for (int index = ALIGNMENT_CLASSES - 1; index >= 0; --index)
                found = PLACEMENT_ALIGNMENTS[index] == alignment ? index : found;
            return found;
        }

        FreeBlockRuns() = default;
        FreeBlockRuns(FreeBlockRuns&&) noexcept = default;
        FreeBlockRuns& operator=(FreeBlockRuns&&) noexcept = default;
        ~FreeBlockRuns();

        // Asks the processor for the first cache lines of the arrays a give reads one after another, so
        // that they arrive together: a free comes to a page nothing has touched lately, and with a hundred
        // thousand live blocks each of those reads otherwise waited for memory in turn. While the runs are
        // few, their first offsets and maxima are inside the set and come with its own lines, which the
        // give reads at once (asking for those as well only cost instructions).
        void prefetch() const
        {
#if defined(__GNUC__)
            if (_runs.empty())
                return;
            if (!_firsts.isInline())
            {
                __builtin_prefetch(_firsts.data());
                __builtin_prefetch(_runMost.data());
            }
            __builtin_prefetch(_runs.data());
#endif
        }

        bool empty() const { return _runs.empty(); }
        // Zero when empty.
        uint64_t largest() const { return _most.of[0]; }
        // The most bytes one block holds from its first multiple of that class's alignment; zero when empty.
        uint64_t largestAligned(int alignmentClass) const { return _most.of[1 + alignmentClass]; }

        // The offset must not be in the set yet.
        void insert(uint64_t offset, uint64_t size);
        // Does nothing when no block starts there.
        void erase(uint64_t offset);
        // The block at offset becomes (newOffset, newSize) in place, which must keep it between its
        // neighbours: what taking from either end of a block or merging a freed neighbour into it does.
        // Does nothing when no block starts at offset.
        void reshape(uint64_t offset, uint64_t newOffset, uint64_t newSize);

        // Takes size bytes from the first block that holds them once aligned (see firstFit), leaving what
        // stays free of it in place; answers the aligned offset, or NONE (and changes nothing). A take of no
        // bytes changes no block, and nothing is given back for it.
        uint64_t take(uint64_t size, uint64_t alignment);
        // Frees the bytes from offset, which touch no free block's bytes: merged with the free blocks they
        // touch.
        void give(uint64_t offset, uint64_t size);

        // The block with the greatest offset not above offset, and the one with the smallest offset above
        // it; offset NONE for either that does not exist.
        struct Neighbours
        {
            Block atOrBefore;
            Block after;
        };
        Neighbours around(uint64_t offset) const;
        // The first block in offset order holding size bytes from its first multiple of the alignment (the
        // alignment above 0), or offset NONE.
        Block firstFit(uint64_t size, uint64_t alignment) const;
        // Every block, in offset order.
        std::vector<Block> blocks() const;
        // How many runs hold the blocks: what a search may visit.
        size_t runCount() const { return _runs.size(); }
        size_t blockCount() const { return _blockCount; }

    private:
        // A block's size, then what it holds once aligned for each class; for runs and the set, the maxima.
        struct Capacities
        {
            uint64_t of[1 + ALIGNMENT_CLASSES] = {};
        };
        // Offsets and sizes side by side, so that the fit tests scan contiguous values. What a block holds
        // once aligned is worked out from its offset where needed rather than stored: a run then spans
        // four cache lines, not nine, and a page of many runs stays in the cache.
        struct Run
        {
            uint32_t count = 0;
            uint64_t offsets[RUN_CAPACITY];
            uint64_t sizes[RUN_CAPACITY];
        };
        // A block's place: its run and its position there.
        struct Place
        {
            size_t run;
            uint32_t position;
        };

        static void _prefetchRun(const Run& run);
        static inline Capacities _capacitiesOf(uint64_t offset, uint64_t size);
        static inline Capacities _capacitiesAt(const Run& run, uint32_t position);
        // Moves count blocks within a run or from one run to another.
        static void _moveBlocks(Run& to, uint32_t toPosition, const Run& from, uint32_t fromPosition, uint32_t count);
        // The run whose first block is the last not above offset; 0 when offset precedes every run.
        size_t _runFor(uint64_t offset) const;
        // Run, position of the block at offset; run NONE when no block starts there.
        Place _find(uint64_t offset) const;
        Place _firstFit(uint64_t size, uint64_t alignment) const;
        // The place-based forms of insert, erase and reshape, once the place is known.
        void _insertAt(size_t run, uint32_t position, uint64_t offset, uint64_t size);
        void _eraseAt(Place place);
        void _reshapeAt(Place place, uint64_t newOffset, uint64_t newSize);
        // The block's offset and size written in place, the run's first offset with them; no maxima.
        void _rewriteAt(Place place, uint64_t newOffset, uint64_t newSize);
        // A reshape that holds at least what the block held at every alignment: what merging does.
        void _growAt(Place place, uint64_t newOffset, uint64_t newSize);
        // Puts the block in the run's arrays, splitting a full run, and answers the run it went to; the
        // maxima are left to the caller.
        size_t _placeAt(size_t run, uint32_t position, uint64_t offset, uint64_t size);
        // Every kind of maximum worked out again in one pass, of a run or of the whole set.
        void _recomputeRun(size_t run);
        void _recomputeSet();
        // A block of the run now holds gained (or was inserted so): the maxima rise to it.
        void _noteGrown(size_t run, const Capacities& gained);
        // A block of the run that held lost now holds kept, no more at any kind (zero when erased).
        void _noteShrunk(size_t run, const Capacities& lost, const Capacities& kept);
        // A run's maxima fell from before to now (zero when it was erased): the set's, if they were its.
        void _noteRunLowered(const Capacities& before, const Capacities& now);
        void _splitRun(size_t run);
        void _eraseRun(size_t run);
        // Joins the run with the one after it when both fit in half a run.
        void _joinIfSparse(size_t run);

        // The runs in offset order, held by value: no pointer to follow from a run to the next. A split or
        // a join moves the runs after it, a few hundred bytes each, which steady use rarely asks for.
        std::vector<Run> _runs;
        Capacities _most;
        size_t _blockCount = 0;
        // The first offset and the maxima of each run, side by side for the binary search and for the scans
        // that skip whole runs without touching them.
        InlineVector<uint64_t, INLINE_RUNS> _firsts;
        InlineVector<Capacities, INLINE_RUNS> _runMost;
    };
}
