#pragma once

#include <QuenvarMemory/PagerLog.h>

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qvMemory
{
    // A bump allocator over pages of one size, at 256-byte alignment (where constant data may start). Its
    // allocations are never freed one by one: reset makes every page available again, oldest first, and the
    // next uses write over the old data. Space is a MemorySpace<Allocation> made from the page size. Not
    // thread-safe.
    template <class Allocation, class Space>
    class LinearPager
    {
    public:
        static constexpr uint64_t ALIGNMENT = 256;

        // With its first page.
        explicit LinearPager(uint64_t pageSize) : _pageSize(pageSize) { addPage(); }
        LinearPager(const LinearPager&) = delete;
        LinearPager& operator=(const LinearPager&) = delete;

        ~LinearPager()
        {
            _available.clear();
            while (!_pages.empty())
                _pages.pop_back();
        }

        void addPage()
        {
            _pages.emplace_back(_pageSize);
            _available.push_back(&_pages.back());
        }

        // A zero Allocation, logged, when the request cannot fit a page.
        Allocation allocate(uint64_t size)
        {
            if (size > _pageSize || _pageSize < ALIGNMENT)
            {
                logPagerRefusal("LinearPager", size, ALIGNMENT, _pageSize);
                return Allocation{};
            }
            uint64_t aligned = (_offset + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
            if (aligned + size > _pageSize)
            {
                _available.pop_front();
                if (_available.empty())
                    addPage();
                aligned = 0;
            }
            _offset = aligned + size;
            return _available.front()->getOffsetPtr(static_cast<size_t>(aligned));
        }

        void reset()
        {
            _available.clear();
            for (Space& page : _pages)
                _available.push_back(&page);
            _offset = 0;
        }

        uint64_t getPageSize() const { return _pageSize; }
        // Bytes used in the current page.
        uint64_t getOffset() const { return _offset; }
        size_t getPageCount() const { return _pages.size(); }
        size_t getAvailablePageCount() const { return _available.size(); }
        // In the order of making.
        const Space& getPage(size_t index) const { return _pages[index]; }
        const Space& getCurrentPage() const { return *_available.front(); }

    private:
        uint64_t _pageSize;
        uint64_t _offset = 0;
        std::deque<Space> _pages;
        // Its front is the current page.
        std::deque<Space*> _available;
    };
}
