#pragma once

#include <QuenvarMemory/SequentialIndexMap.h>
#include <QuenvarMemory/LargestBlockIndex.h>
#include <QuenvarMemory/PageFreeBlocks.h>
#include <QuenvarMemory/PagerLog.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qvMemory
{
    // What FreeListPager::allocate hands out: the address in the chosen page, and the index that frees it;
    // a refused request gives a zero address and index 0.
    template <class Allocation>
    struct FreeListPagerAllocation
    {
        Allocation allocation{};
        uint64_t index = 0;
    };

    // A general allocator over pages of one size; each allocation is freed on its own by its index. A
    // request takes the first free block, in offset order, that holds it once aligned, in the newest page
    // that has one; a new page, put in front, when none has. Pages are kept until the pager dies, even when
    // wholly free again. Space is a MemorySpace<Allocation> made from the page size. Not thread-safe.
    template <class Allocation, class Space>
    class FreeListPager
    {
    public:
        struct Page
        {
            explicit Page(uint64_t pageSize, size_t madeAs) : space(pageSize), number(madeAs), freeBlocks(pageSize) {}

            Space space;
            // The sum of the free blocks' sizes.
            uint64_t freeTotal = 0;
            // The order of making, from 0.
            size_t number;
            // Last, after the fields every allocation and free reads: those then share the cache lines of
            // the blocks' count and first entries, which a free reaches after a long while.
            PageFreeBlocks freeBlocks;
        };

        explicit FreeListPager(uint64_t pageSize) : _pageSize(pageSize) {}
        FreeListPager(const FreeListPager&) = delete;
        FreeListPager& operator=(const FreeListPager&) = delete;

        // Live allocations are ignored; the pages go from the back to the front.
        ~FreeListPager()
        {
            _allocations.clear();
            _byNumber.clear();
            while (!_pages.empty())
                _pages.pop_back();
        }

        // The alignment is above 0; a request larger than a page, or aligned on more than a page, is refused.
        FreeListPagerAllocation<Allocation> allocate(uint64_t size, uint64_t alignment)
        {
            if (size > _pageSize || alignment > _pageSize)
            {
                logPagerRefusal("FreeListPager", size, alignment, _pageSize);
                return {};
            }
            const uint64_t step = alignment != 0 ? alignment : 1;
            const int alignmentClass = FreeBlockRuns::classOf(step);
            Page* chosen = nullptr;
            uint64_t aligned = PageFreeBlocks::NONE;
            // Newest first: the page numbers grow with the pages' making. A page's largest block can be too
            // small once aligned: the search then goes on with the older pages.
            for (size_t limit = _byNumber.size(); limit > 0;)
            {
                const size_t number = _largest.lastHolding(1 + alignmentClass, limit, size);
                if (number == LargestBlockIndex::NONE)
                    break;
                aligned = _byNumber[number]->freeBlocks.take(size, step);
                if (aligned != PageFreeBlocks::NONE)
                {
                    chosen = _byNumber[number];
                    break;
                }
                limit = number;
            }
            if (chosen == nullptr)
            {
                _pages.emplace_front(_pageSize, _byNumber.size());
                chosen = &_pages.front();
                _byNumber.push_back(chosen);
                chosen->freeBlocks.give(0, _pageSize);
                chosen->freeTotal = _pageSize;
                aligned = chosen->freeBlocks.take(size, step);
            }
            chosen->freeTotal -= size;
            _noteLargest(*chosen);

            const uint64_t index = _nextIndex++;
            _allocations.insert(index, Live{chosen, aligned, size});
            return {chosen->space.getOffsetPtr(static_cast<size_t>(aligned)), index};
        }

        // An index that names no live allocation (0, or one already freed) is logged and changes nothing.
        void free(uint64_t index)
        {
            Live found;
            if (!_allocations.take(index, found))
            {
                logUnknownPagerIndex("FreeListPager", index);
                return;
            }
            // A request of no bytes took no block (see FreeBlockArray::take): there is nothing to give back.
            if (found.size == 0)
                return;
            Page& page = *found.page;
            page.freeBlocks.prefetch();
            page.freeBlocks.give(found.offset, found.size);
            page.freeTotal += found.size;
            _noteLargest(page);
        }

        uint64_t getPageSize() const { return _pageSize; }
        uint64_t getNextIndex() const { return _nextIndex; }
        size_t getPageCount() const { return _pages.size(); }
        size_t getLiveCount() const { return _allocations.size(); }
        // Position 0 is the front of the queue: the newest page.
        const Page& getPage(size_t position) const { return _pages[position]; }

    private:
        struct Live
        {
            Page* page = nullptr;
            uint64_t offset = 0;
            uint64_t size = 0;
        };

        // Written whether or not they changed: the index's entries are a few stores, cheaper than comparing
        // them first and guessing the branch.
        void _noteLargest(const Page& page)
        {
            LargestBlockIndex::Maxima now;
            for (int kind = 0; kind < LargestBlockIndex::KINDS; ++kind)
                now.of[kind] = kind == 0 ? page.freeBlocks.largest() : page.freeBlocks.largestAligned(kind - 1);
            _largest.set(page.number, now);
        }

        uint64_t _pageSize;
        uint64_t _nextIndex = 1;
        // Front: the newest page. A deque keeps the pages where they are while it grows at the front.
        std::deque<Page> _pages;
        std::vector<Page*> _byNumber;
        // Each page's largest block, plain and once aligned at each placement alignment.
        LargestBlockIndex _largest;
        SequentialIndexMap<Live> _allocations;
    };
}
