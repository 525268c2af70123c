/*
 * Checks a pager that puts blocks into pages by first fit, the newest page first, over a fake
 * address space where an address is a page number and an offset. The short tests pin exact
 * offsets, free blocks, counts and log texts. The long random test sends the same requests and
 * frees to the pager and to a plain model, comparing each placement at once and the free blocks at
 * the end. Indices and page numbers run from 1 in order of making, so the expected values depend
 * on the order of the calls.
 */
#include <QuenvarMemory/FreeListPager.h>

#include "PagerFakes.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace qvMemoryTests;

namespace
{
    constexpr uint64_t KiB = 1024;
    constexpr uint64_t MiB = 1024 * KiB;
    constexpr uint64_t pageSize = 64 * MiB;

    using Pager = qvMemory::FreeListPager<FakeAddress, FakeSpace>;
    using Blocks = std::vector<std::pair<uint64_t, uint64_t>>;

    class FreeListPagerTest : public PagerTest
    {
    protected:
        Pager pager{pageSize};
    };

    TEST_F(FreeListPagerTest, AWholePageFitsOnlyAWhollyFreePageAndOneByteMoreIsRefused)
    {
        const auto small = pager.allocate(1, 1);
        EXPECT_EQ(small.index, 1u);
        EXPECT_EQ(small.allocation, (FakeAddress{1, 0}));
        // The one byte leaves page 1 a byte short, so a whole page needs page 2.
        const auto whole = pager.allocate(pageSize, 1);
        EXPECT_EQ(whole.index, 2u);
        EXPECT_EQ(whole.allocation, (FakeAddress{2, 0}));
        EXPECT_EQ(pager.getPageCount(), 2u);

        // A refusal returns index 0 with a default address and uses up no index: after 1 and 2 the
        // next is still 3.
        const auto refused = pager.allocate(pageSize + 1, 1);
        EXPECT_EQ(refused.index, 0u);
        EXPECT_EQ(refused.allocation, FakeAddress());
        EXPECT_EQ(pager.getNextIndex(), 3u);
        EXPECT_EQ(pager.getPageCount(), 2u);
        ASSERT_EQ(logger.entries.size(), 1u);
        EXPECT_EQ(logger.entries[0].message, "Attempted to allocate a chunk of memory of size 67108865 and alignment of 1 on a Pager having "
                                             "pages of size 67108864. Request cannot be handled, returning nullptr.");
        EXPECT_EQ(logger.entries[0].source, "FreeListPager");

        // Once the first page is wholly free again, a whole page goes there, the newest page being full.
        pager.free(small.index);
        // Offset 0 meets the 4 MiB alignment as it meets any other, so the alignment costs no room
        // here.
        EXPECT_EQ(pager.allocate(pageSize, 4 * MiB).allocation, (FakeAddress{1, 0}));
        EXPECT_EQ(fakeSpaceCounts().lastSize, pageSize);
    }

    TEST_F(FreeListPagerTest, A48MiBRequestTwiceMakesTwoPagesTheSecondInFront)
    {
        const auto first = pager.allocate(48 * MiB, 64 * KiB);
        // The first block leaves 16 MiB of its page, too little for another 48 MiB.
        const auto second = pager.allocate(48 * MiB, 64 * KiB);
        ASSERT_EQ(pager.getPageCount(), 2u);
        EXPECT_EQ(first.allocation, (FakeAddress{1, 0}));
        EXPECT_EQ(second.allocation, (FakeAddress{2, 0}));
        // Position 0 is the front of the queue, so a page's position grows as newer pages come in,
        // while its id stays.
        EXPECT_EQ(pager.getPage(0).space.id(), 2);
        EXPECT_EQ(pager.getPage(1).space.id(), 1);
        // A smaller request goes to the newest page first.
        EXPECT_EQ(pager.allocate(MiB, 64 * KiB).allocation, (FakeAddress{2, 48 * MiB}));
    }

    TEST_F(FreeListPagerTest, FreedBlocksMergeBackIntoOneWholeFreeBlockWhateverTheOrderAndThePageStays)
    {
        // The blocks lie at 0, 3 MiB and 8 MiB, with the free rest from 15 MiB on. Between them
        // the orders make a freed block join the free block before it, the one after it, both, or
        // neither: in 1, 0, 2 the middle one first stands alone, then grows from the left, and the
        // last closes the gap on both sides.
        const uint64_t orders[][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {0, 2, 1}};
        for (const auto& order : orders)
        {
            SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
            Pager local(pageSize);
            // Elements of a braced list are evaluated from left to right, so the three allocations
            // happen in this order.
            const uint64_t indices[3] = {local.allocate(3 * MiB, 64 * KiB).index, local.allocate(5 * MiB, 64 * KiB).index,
                                         local.allocate(7 * MiB, 64 * KiB).index};
            for (uint64_t position : order)
                local.free(indices[position]);
            ASSERT_EQ(local.getPageCount(), 1u);
            EXPECT_EQ(local.getPage(0).freeBlocks.blocks(), (Blocks{{0, pageSize}}));
            EXPECT_EQ(local.getPage(0).freeTotal, pageSize);
            EXPECT_EQ(local.getLiveCount(), 0u);
        }
    }

    TEST_F(FreeListPagerTest, AnAlignmentGapStaysFreeForALaterSmallerRequestThatFitsIt)
    {
        EXPECT_EQ(pager.allocate(64 * KiB, 64 * KiB).allocation.offset, 0u);
        // 4 MiB alignment leaves the gap from 64 KiB to 4 MiB free.
        EXPECT_EQ(pager.allocate(MiB, 4 * MiB).allocation.offset, 4 * MiB);
        // Free blocks are pairs of offset and size, in offset order: the gap, then the rest of the
        // page after the 1 MiB block.
        EXPECT_EQ(pager.getPage(0).freeBlocks.blocks(), (Blocks{{64 * KiB, 4 * MiB - 64 * KiB}, {5 * MiB, pageSize - 5 * MiB}}));
        EXPECT_EQ(pager.getPage(0).freeTotal, pageSize - MiB - 64 * KiB);
        // A request of 64 KiB alignment takes the gap; one needing 4 MiB alignment cannot.
        EXPECT_EQ(pager.allocate(2 * MiB, 64 * KiB).allocation.offset, 64 * KiB);
        // What is left of the gap runs from 2 MiB + 64 KiB to 4 MiB; rounded up to 4 MiB, its
        // start is already its end. The next free block starts at 5 MiB, which rounds up to 8 MiB.
        EXPECT_EQ(pager.allocate(256 * KiB, 4 * MiB).allocation.offset, 8 * MiB);
        EXPECT_EQ(pager.getPageCount(), 1u);
    }

    TEST_F(FreeListPagerTest, FreeingAnUnknownIndexLogsItAndChangesNothing)
    {
        const auto kept = pager.allocate(MiB, 64 * KiB);
        const auto freed = pager.allocate(MiB, 64 * KiB);
        pager.free(freed.index);
        const Blocks before = pager.getPage(0).freeBlocks.blocks();
        // Three ways to be unknown: 0, which a refused request returns, an index already freed,
        // and one never given out.
        for (uint64_t index : {uint64_t(0), freed.index, uint64_t(99)})
            pager.free(index);
        EXPECT_EQ(pager.getPage(0).freeBlocks.blocks(), before);
        EXPECT_EQ(pager.getPage(0).freeTotal, pageSize - MiB);
        EXPECT_EQ(pager.getLiveCount(), 1u);
        EXPECT_EQ(logger.messagesFrom("FreeListPager"),
                  (std::vector<std::string>{"Trying to free an allocation with an unknown index (0). Aborting.",
                                            "Trying to free an allocation with an unknown index (2). Aborting.",
                                            "Trying to free an allocation with an unknown index (99). Aborting."}));
        pager.free(kept.index);
        EXPECT_EQ(pager.getPage(0).freeBlocks.blocks(), (Blocks{{0, pageSize}}));
    }

    TEST_F(FreeListPagerTest, PagesAreDestroyedFromTheBackOfTheQueueToTheFront)
    {
        {
            // The inner scope ends the pager's life before the counts are read. Requests of a
            // whole page cannot share one, so there are three pages.
            Pager local(pageSize);
            local.allocate(pageSize, 1);
            local.allocate(pageSize, 1);
            local.allocate(pageSize, 1);
            EXPECT_EQ(fakeSpaceCounts().made, 3);
            EXPECT_EQ(fakeSpaceCounts().destroyed, 0);
        }
        EXPECT_EQ(fakeSpaceCounts().destroyed, 3);
        // The front page, the newest, goes last.
        EXPECT_EQ(fakeSpaceCounts().lastDestroyed, 3);
    }

    // The placement rule written plainly: pages newest first, free blocks in offset order, the first that
    // holds the request once aligned; a new page in front otherwise.
    class ReferencePager
    {
    public:
        explicit ReferencePager(uint64_t size) : _pageSize(size) {}

        struct Result
        {
            // The page's id, not its position: positions shift whenever a new page goes in front.
            int page;
            uint64_t offset;
            uint64_t index;
        };

        // The size must be at most the page size, as a new page is taken without a check, and the
        // alignment must not be zero, as it is divided by.
        Result allocate(uint64_t size, uint64_t alignment)
        {
            for (size_t position = 0; position < _pages.size(); ++position)
            {
                std::map<uint64_t, uint64_t>& blocks = _pages[position].blocks;
                for (const auto& block : blocks)
                {
                    // Rounds up by division rather than with a bit mask, because the mixes also
                    // draw the alignment 511, which is not a power of two.
                    const uint64_t aligned = (block.first + alignment - 1) / alignment * alignment;
                    // The gap before the aligned offset counts against the block. A block at 64
                    // KiB of 4032 KiB cannot take 1 MiB at 4 MiB alignment, since the gap alone is
                    // 4032 KiB. Returning at once matters too: _take erases from the map this loop
                    // walks.
                    if (aligned - block.first + size <= block.second)
                        return _take(position, block.first, aligned, size);
                }
            }
            // The new page starts as one free block, and its offset 0 suits every alignment.
            _pages.insert(_pages.begin(), Page{++_made, {{0, _pageSize}}});
            return _take(0, 0, 0, size);
        }

        // Puts the block back among its page's free blocks, then walks them all to join
        // neighbours. An unknown index throws from at(), so only live indices may be passed.
        void free(uint64_t index)
        {
            // A copy, because the entry is erased before its values are used.
            const Live live = _live.at(index);
            _live.erase(index);
            for (Page& page : _pages)
                if (page.id == live.page)
                {
                    page.blocks[live.offset] = live.size;
                    // Merge every touching pair.
                    for (auto it = page.blocks.begin(); it != page.blocks.end();)
                    {
                        // The map is ordered by offset, so only the following entry can touch this
                        // one at its end.
                        auto next = std::next(it);
                        if (next != page.blocks.end() && it->first + it->second == next->first)
                        {
                            // The iterator stays on the grown block so that it is tested against
                            // its new neighbour: 0 to 3, 3 to 8 and 8 to 15 become one in a single
                            // walk.
                            it->second += next->second;
                            page.blocks.erase(next);
                        }
                        else
                            it = next;
                    }
                }
        }

        // Flattens the map, already in offset order, into the form the pager's own blocks() is
        // compared with.
        Blocks blocksOf(size_t position) const { return Blocks(_pages[position].blocks.begin(), _pages[position].blocks.end()); }
        size_t pageCount() const { return _pages.size(); }

    private:
        struct Page
        {
            int id;
            // Free blocks, size by offset. The key order is what makes the search in allocate a
            // first fit.
            std::map<uint64_t, uint64_t> blocks;
        };
        // Where an allocated block lies; free() gets nothing but an index and needs all three
        // values to give the block back.
        struct Live
        {
            int page;
            uint64_t offset;
            uint64_t size;
        };

        // Cuts the request out of one free block, leaving up to two smaller ones. Taking 256 KiB
        // at 8 MiB from the block at 5 MiB of 59 MiB leaves 3 MiB at 5 MiB and 55.75 MiB at 8.25
        // MiB. The size must not be zero, or the two parts would touch; both mixes draw at least
        // one byte.
        Result _take(size_t position, uint64_t blockOffset, uint64_t aligned, uint64_t size)
        {
            Page& page = _pages[position];
            // Read before the erase; the gap may then reuse the same key with a smaller size.
            const uint64_t blockSize = page.blocks[blockOffset];
            page.blocks.erase(blockOffset);
            // Neither part is stored when it would be empty, so an exact fit removes the block
            // altogether.
            if (aligned != blockOffset)
                page.blocks[blockOffset] = aligned - blockOffset;
            if (blockOffset + blockSize > aligned + size)
                page.blocks[aligned + size] = blockOffset + blockSize - aligned - size;
            const uint64_t index = _next++;
            _live[index] = Live{page.id, aligned, size};
            return {page.id, aligned, index};
        }

        uint64_t _pageSize;
        // Newest first, so the search by position follows the placement rule.
        std::vector<Page> _pages;
        std::map<uint64_t, Live> _live;
        int _made = 0;
        // The next index to give out; it must start and advance as the pager's does, since the
        // indices are compared too.
        uint64_t _next = 1;
    };

    // A request of the mix: sizes and alignments drawn from the generator.
    struct Request
    {
        uint64_t size;
        uint64_t alignment;
    };

    // Resources of every kind on 64 MiB pages: a few tens of free blocks a page.
    Request resourceRequest(std::mt19937_64& random)
    {
        switch (random() % 4)
        {
        case 0: return {(1 + random() % 64) * 64 * KiB, 64 * KiB};
        case 1: return {(1 + random() % 16) * 64 * KiB, 4 * MiB};
        case 2: return {1 + random() % (3 * MiB), 256};
        // The remainder is taken before the multiplication, so the alignment is 1, 256 or 511.
        default: return {1 + random() % 100000, 1 + random() % 3 * 255};
        }
    }

    // Mostly small odd sizes on 16 MiB pages: hundreds of free blocks in the newest pages, more than a page
    // holds in its own array.
    Request splinterRequest(std::mt19937_64& random)
    {
        // Five of the eight values fall to the default, so most blocks are under 20001 bytes,
        // while the 4 MiB alignment of case 1 keeps opening gaps between them.
        switch (random() % 8)
        {
        case 0: return {(1 + random() % 4) * 64 * KiB, 64 * KiB};
        case 1: return {1 + random() % MiB, 4 * MiB};
        case 2: return {1 + random() % 4096, 1 + random() % 3 * 255};
        default: return {1 + random() % 20000, 256};
        }
    }

    TEST_F(FreeListPagerTest, LongRandomSequencesPlaceEveryBlockWhereAPlainFirstFitDoes)
    {
        struct Mix
        {
            const char* name;
            uint64_t pageSize;
            Request (*request)(std::mt19937_64&);
            // How many allocations the run holds around its middle; the last 2000 steps aim at a
            // twentieth of it.
            size_t live;
            // Whether the mix surely fragments some page beyond its array.
            bool splinters;
        };
        const Mix mixes[] = {{"resources", pageSize, resourceRequest, 400, false}, {"splinters", 16 * MiB, splinterRequest, 1500, true}};
        for (const Mix& mix : mixes)
            for (unsigned int seed : {1u, 7u, 2026u})
            {
                SCOPED_TRACE(std::string(mix.name) + " " + std::to_string(seed));
                // Both number their pages from 1.
                fakeSpaceCounts() = FakeSpaceCounts();
                // Fixed seeds repeat the same sequence on each run, so a step number in a failure
                // can be reached again.
                std::mt19937_64 random(seed);
                Pager tested(mix.pageSize);
                ReferencePager reference(mix.pageSize);
                std::vector<uint64_t> live;
                // Counts sightings, not pages: a page in runs at several samples adds one each
                // time.
                size_t pagesInRuns = 0;
                for (int step = 0; step < 8000; ++step)
                {
                    // Grows to the mix's live count, churns around it, then shrinks: pages fragmented into
                    // runs come back to their arrays.
                    const size_t target = step < 6000 ? mix.live : mix.live / 20;
                    // Below the target 65 draws in 100 allocate, otherwise 40, so the live count
                    // drifts towards the target from either side. With nothing live it must
                    // allocate, as there is nothing to pick for a free.
                    const bool allocating = live.empty() || random() % 100 < (live.size() < target ? 65u : 40u);
                    if (allocating)
                    {
                        const Request request = mix.request(random);
                        const auto got = tested.allocate(request.size, request.alignment);
                        const ReferencePager::Result expected = reference.allocate(request.size, request.alignment);
                        // Stops at the first difference: from there on the two hold different
                        // blocks, and later mismatches would say nothing new.
                        ASSERT_EQ(got.allocation.page, expected.page) << "step " << step;
                        ASSERT_EQ(got.allocation.offset, expected.offset) << "step " << step;
                        ASSERT_EQ(got.index, expected.index) << "step " << step;
                        live.push_back(got.index);
                    }
                    else
                    {
                        const size_t pick = static_cast<size_t>(random() % live.size());
                        tested.free(live[pick]);
                        reference.free(live[pick]);
                        // The last index fills the hole, which keeps removal cheap; the order of
                        // the live indices does not matter.
                        live[pick] = live.back();
                        live.pop_back();
                    }
                    // Sixteen samples over the 8000 steps, enough to see the form a page's blocks
                    // are held in without slowing each step.
                    if (step % 500 == 0)
                        for (size_t position = 0; position < tested.getPageCount(); ++position)
                            pagesInRuns += tested.getPage(position).freeBlocks.inRuns() ? 1 : 0;
                }
                ASSERT_EQ(tested.getPageCount(), reference.pageCount());
                for (size_t position = 0; position < tested.getPageCount(); ++position)
                {
                    EXPECT_EQ(tested.getPage(position).freeBlocks.blocks(), reference.blocksOf(position)) << "page " << position;
                    uint64_t total = 0;
                    for (const auto& block : reference.blocksOf(position))
                        total += block.second;
                    // The pager's free total has to equal the sum over the model's blocks, so a
                    // slip in its bookkeeping shows even when the blocks agree.
                    EXPECT_EQ(tested.getPage(position).freeTotal, total);
                }
                if (mix.splinters)
                {
                    // Without this the mix could pass while its pages never left their arrays, and
                    // the runs would go unchecked.
                    EXPECT_GT(pagesInRuns, 0u);
                }
                // The logger sees all mixes and seeds so far: none of their requests was refused
                // and none of their frees met an unknown index.
                EXPECT_TRUE(logger.entries.empty());
            }
    }

    // A request of no bytes sits at its first fit's aligned offset and holds nothing there: a split around it
    // would leave two touching free blocks, and a second one at the same offset would give back a block
    // inside a free one. On the array's page size and on one the runs hold.
    TEST_F(FreeListPagerTest, ZeroByteRequestsChangeNoBlockAndThePageIsWholeOnceAllIsFreedInAnyOrder)
    {
        struct Case
        {
            const char* name;
            std::vector<Request> requests;
        };
        // Requests are pairs of size and alignment. In the first case 64 KiB goes to 0, the empty
        // request to 4 MiB, and 1 MiB to 64 KiB, inside the gap the empty one skipped. In the
        // last, on a 64 MiB page, the empty request sits at 60 MiB, just where the final 4 MiB
        // then goes.
        const Case cases[] = {
            {"after an alignment gap", {{64 * KiB, 64 * KiB}, {0, 4 * MiB}, {MiB, 64 * KiB}}},
            {"twice at one offset", {{64 * KiB, 64 * KiB}, {0, 4 * MiB}, {0, 4 * MiB}}},
            {"at a block's start", {{0, 1}, {64 * KiB, 64 * KiB}, {0, 256}}},
            {"at the page's end", {{64 * MiB - 4 * MiB, 4 * MiB}, {0, 4 * MiB}, {4 * MiB, 4 * MiB}}},
        };
        for (uint64_t size : {pageSize, 2 * qvMemory::FreeBlockArray::LARGEST_PAGE})
            for (const Case& c : cases)
            {
                std::vector<size_t> order(c.requests.size());
                for (size_t position = 0; position < order.size(); ++position)
                    order[position] = position;
                // The order starts sorted, so next_permutation passes through all six orders of
                // the three requests before it returns false.
                do
                {
                    std::string trace = std::string(c.name) + (size == pageSize ? " array, order" : " runs, order");
                    for (size_t position : order)
                        trace += " " + std::to_string(position);
                    SCOPED_TRACE(trace);
                    Pager local(size);
                    std::vector<uint64_t> indices;
                    for (const Request& request : c.requests)
                    {
                        // Before the first request there is no page to ask.
                        const Blocks before = local.getPageCount() == 0 ? Blocks{} : local.getPage(0).freeBlocks.blocks();
                        indices.push_back(local.allocate(request.size, request.alignment).index);
                        // An empty request that comes first makes the page itself, so there are no
                        // earlier blocks to compare with.
                        if (request.size == 0 && !before.empty())
                        {
                            EXPECT_EQ(local.getPage(0).freeBlocks.blocks(), before);
                        }
                    }
                    for (size_t position : order)
                        local.free(indices[position]);
                    ASSERT_EQ(local.getPageCount(), 1u);
                    EXPECT_EQ(local.getPage(0).freeBlocks.blocks(), (Blocks{{0, size}}));
                    EXPECT_EQ(local.getPage(0).freeTotal, size);
                    // The whole page again takes a request of its size.
                    EXPECT_EQ(local.allocate(size, 1).allocation.page, local.getPage(0).space.id());
                    // Had any split remained, the request for the whole page would have opened a
                    // second one.
                    EXPECT_EQ(local.getPageCount(), 1u);
                } while (std::next_permutation(order.begin(), order.end()));
            }
    }
}
