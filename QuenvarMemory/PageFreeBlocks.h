#pragma once

#include <QuenvarMemory/FreeBlockArray.h>
#include <QuenvarMemory/FreeBlockRuns.h>

#include <cstdint>
#include <vector>

namespace qvMemory
{
    // The free blocks of one page of a FreeListPager: a FreeBlockArray while they fit in it, FreeBlockRuns
    // for a page fragmented into more (or a page too large for the array's 32-bit values). Both take the
    // same first fit, so where a block goes does not depend on which one holds the page. A page goes back to
    // the array once it holds half of the array's room: not at once, so that a page hovering around the limit
    // does not copy its blocks at every operation.
    class PageFreeBlocks
    {
    public:
        using Block = FreeBlockRuns::Block;
        static constexpr uint64_t NONE = FreeBlockRuns::NONE;

        explicit PageFreeBlocks(uint64_t pageSize) : _inRuns(pageSize > FreeBlockArray::LARGEST_PAGE), _fitsArray(!_inRuns) {}

        // Zero when empty.
        uint64_t largest() const { return _inRuns ? _runs.largest() : _array.largest(0); }
        uint64_t largestAligned(int alignmentClass) const
        {
            return _inRuns ? _runs.largestAligned(alignmentClass) : _array.largest(1 + alignmentClass);
        }
        bool empty() const { return _inRuns ? _runs.empty() : _array.count() == 0; }
        // Whether the runs hold the blocks now.
        bool inRuns() const { return _inRuns; }

        void prefetch() const
        {
            if (_inRuns)
                _runs.prefetch();
            else
                _array.prefetch();
        }

        // As FreeBlockRuns::take: the aligned offset, or NONE (nothing changed).
        uint64_t take(uint64_t size, uint64_t alignment)
        {
            if (!_inRuns)
            {
                const uint64_t aligned = _array.take(size, alignment);
                if (aligned != FreeBlockArray::FULL)
                    return aligned;
                _moveToRuns();
            }
            const uint64_t aligned = _runs.take(size, alignment);
            _backIfFew();
            return aligned;
        }

        // As FreeBlockRuns::give.
        void give(uint64_t offset, uint64_t size)
        {
            if (!_inRuns)
            {
                if (_array.give(offset, size))
                    return;
                _moveToRuns();
            }
            _runs.give(offset, size);
            _backIfFew();
        }

        // Every block, in offset order.
        std::vector<Block> blocks() const { return _inRuns ? _runs.blocks() : _array.blocks(); }

    private:
        void _moveToRuns()
        {
            for (uint32_t position = 0; position < _array.count(); ++position)
            {
                const Block block = _array.at(position);
                _runs.insert(block.first, block.second);
            }
            _array.clear();
            _inRuns = true;
        }

        void _backIfFew()
        {
            if (!_fitsArray || _runs.blockCount() > FreeBlockArray::CAPACITY / 2)
                return;
            for (const Block& block : _runs.blocks())
                _array.give(block.first, block.second);
            _runs = FreeBlockRuns();
            _inRuns = false;
        }

        bool _inRuns;
        // Whether the page's offsets fit the array's values at all.
        bool _fitsArray;
        FreeBlockArray _array;
        FreeBlockRuns _runs;
    };
}
