/*
 * Checks a pager that only moves an offset forward through its current page, rounding each start
 * up to 256 bytes, and goes on to the next page when the rest is too short. Blocks are not given
 * back one by one: reset() makes all the pages available again, the oldest first. Page numbers in
 * the expected addresses follow the order in which the fake spaces were made.
 */
#include <QuenvarMemory/LinearPager.h>

#include "PagerFakes.h"

using namespace qvMemoryTests;

namespace
{
    constexpr uint64_t linearPageSize = 65536;
    using LinearPagerOfFakes = qvMemory::LinearPager<FakeAddress, FakeSpace>;

    using LinearPagerTest = PagerTest;

    TEST_F(LinearPagerTest, RequestsLandAt256ByteStepsAndTheNextPageStartsWhereTheRestIsTooShort)
    {
        LinearPagerOfFakes pager(linearPageSize);
        // The first page exists before any request.
        EXPECT_EQ(fakeSpaceCounts().made, 1);
        EXPECT_EQ(pager.allocate(1), (FakeAddress{1, 0}));
        EXPECT_EQ(pager.allocate(1), (FakeAddress{1, 256}));
        // Ends at 812, so the next request starts at 1024.
        EXPECT_EQ(pager.allocate(300), (FakeAddress{1, 512}));
        EXPECT_EQ(pager.allocate(20), (FakeAddress{1, 1024}));
        // 1044 bytes are used: the rest of the page cannot hold 65000.
        EXPECT_EQ(pager.allocate(65000), (FakeAddress{2, 0}));
        EXPECT_EQ(pager.getPageCount(), 2u);
        // The page being filled counts as available; the one left behind does not, though it still
        // has room.
        EXPECT_EQ(pager.getAvailablePageCount(), 1u);
        // The offset is the end of the last block, not rounded: rounding to the next step waits
        // for the next request.
        EXPECT_EQ(pager.getOffset(), 65000u);
    }

    TEST_F(LinearPagerTest, AWholePageFitsOnlyAtAPageStartAndOneByteMoreIsRefused)
    {
        LinearPagerOfFakes pager(linearPageSize);
        EXPECT_EQ(pager.allocate(linearPageSize), (FakeAddress{1, 0}));
        EXPECT_EQ(pager.allocate(1), (FakeAddress{2, 0}));
        // One byte is enough to keep a whole page from fitting in page 2.
        EXPECT_EQ(pager.allocate(linearPageSize), (FakeAddress{3, 0}));
        EXPECT_EQ(pager.allocate(linearPageSize + 1), FakeAddress());
        EXPECT_EQ(pager.getPageCount(), 3u);
        // The refused request moved neither the offset nor the page count.
        EXPECT_EQ(pager.getOffset(), linearPageSize);
        EXPECT_EQ(logger.messagesFrom("LinearPager"),
                  (std::vector<std::string>{"Attempted to allocate a chunk of memory of size 65537 and alignment of 256 on a Pager having "
                                            "pages of size 65536. Request cannot be handled, returning nullptr."}));
    }

    TEST_F(LinearPagerTest, PagesSmallerThanTheAlignmentRefuseEveryRequest)
    {
        // One byte would fit in 255, but a page must hold at least one full alignment step.
        LinearPagerOfFakes pager(255);
        EXPECT_EQ(pager.allocate(1), FakeAddress());
        EXPECT_EQ(logger.messagesFrom("LinearPager"),
                  (std::vector<std::string>{"Attempted to allocate a chunk of memory of size 1 and alignment of 256 on a Pager having pages of "
                                            "size 255. Request cannot be handled, returning nullptr."}));
    }

    TEST_F(LinearPagerTest, AfterResetTheOldestPageServesFirstAndTheOthersFollowWithoutNewPages)
    {
        LinearPagerOfFakes pager(linearPageSize);
        // The next start after 40000 bytes is 40192, and 40000 more would end at 80192, so each
        // request needs a page of its own.
        pager.allocate(40000);
        pager.allocate(40000);
        pager.allocate(40000);
        ASSERT_EQ(pager.getPageCount(), 3u);
        pager.reset();
        EXPECT_EQ(pager.getAvailablePageCount(), 3u);
        EXPECT_EQ(pager.allocate(8), (FakeAddress{1, 0}));
        // Starts at 256 and ends exactly at the page's end, which still counts as fitting.
        EXPECT_EQ(pager.allocate(linearPageSize - 256), (FakeAddress{1, 256}));
        EXPECT_EQ(pager.allocate(60000), (FakeAddress{2, 0}));
        EXPECT_EQ(pager.allocate(60000), (FakeAddress{3, 0}));
        // Pages 2 and 3 were used again, as the count of spaces made has not grown.
        EXPECT_EQ(fakeSpaceCounts().made, 3);
        // Past the pages the pager had: a new one.
        EXPECT_EQ(pager.allocate(60000), (FakeAddress{4, 0}));
    }

    TEST_F(LinearPagerTest, PagesAreDestroyedFromTheBackToTheFront)
    {
        {
            LinearPagerOfFakes pager(linearPageSize);
            pager.allocate(linearPageSize);
            pager.allocate(linearPageSize);
        }
        EXPECT_EQ(fakeSpaceCounts().destroyed, 2);
        // New pages join at the back here, so the newest goes first and page 1 last.
        EXPECT_EQ(fakeSpaceCounts().lastDestroyed, 1);
    }
}
