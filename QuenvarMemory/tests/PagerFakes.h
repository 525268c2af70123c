#pragma once

// Counting stand-ins for the pages of the pager tests: no memory behind them, so that a hundred thousand
// live blocks cost nothing. An address names its page by the order of making (from 1) and its offset.

#include <QuenvarMemory/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace qvMemoryTests
{
    struct FakeAddress
    {
        int page = 0;
        uint64_t offset = 0;
        bool operator==(const FakeAddress& other) const { return page == other.page && offset == other.offset; }
    };

    struct FakeSpaceCounts
    {
        int made = 0;
        int destroyed = 0;
        // The page number of the last destruction, to see the order.
        int lastDestroyed = 0;
        uint64_t lastSize = 0;
    };

    inline FakeSpaceCounts& fakeSpaceCounts()
    {
        static FakeSpaceCounts counts;
        return counts;
    }

    class FakeSpace
    {
    public:
        explicit FakeSpace(uint64_t size) : _page(++fakeSpaceCounts().made) { fakeSpaceCounts().lastSize = size; }
        FakeSpace(const FakeSpace&) = delete;
        FakeSpace& operator=(const FakeSpace&) = delete;
        ~FakeSpace()
        {
            ++fakeSpaceCounts().destroyed;
            fakeSpaceCounts().lastDestroyed = _page;
        }

        FakeAddress getBasePtr() const { return {_page, 0}; }
        FakeAddress getOffsetPtr(size_t offset) const { return {_page, offset}; }
        int id() const { return _page; }

    private:
        int _page;
    };

    // Fresh page counts and the memory library's log captured, for each test.
    class PagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            fakeSpaceCounts() = FakeSpaceCounts();
            qvMemory::LogManager::getInstance()->setReceiver(&logger);
        }
        void TearDown() override { qvMemory::LogManager::getInstance()->setReceiver(nullptr); }

        qvTestSupport::CapturingLogger logger;
    };
}
