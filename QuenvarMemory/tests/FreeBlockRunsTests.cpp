#include <QuenvarMemory/FreeBlockRuns.h>

#include "FreeBlocksReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace qvMemoryTests;

namespace
{
    using qvMemory::FreeBlockRuns;

    void expectSame(const FreeBlockRuns& tested, const ReferenceBlocks& reference) { expectSameBlocks(tested, reference); }

    // Blocks on a grid of 1 KiB cells, one cell in two at most, so that reshapes (a block growing into the
    // free cell beside it, or losing cells from either end) keep the order. Thousands of blocks: the runs
    // split, empty and join many times over.
    TEST(FreeBlockRunsTest, RandomInsertsErasesAndReshapesAnswerAsAnOrderedMapDoes)
    {
        constexpr uint64_t cell = 1024;
        constexpr uint64_t cells = 8192;
        for (unsigned int seed : {3u, 11u, 2027u})
        {
            SCOPED_TRACE(seed);
            std::mt19937_64 random(seed);
            FreeBlockRuns tested;
            ReferenceBlocks reference;
            size_t mostRuns = 0;
            for (int step = 0; step < 26000; ++step)
            {
                // Grows to about three thousand blocks, shrinks to a couple of hundred, grows again.
                const bool growing = step < 6000 || step >= 20000;
                const uint64_t start = (random() % (cells / 2)) * 2 * cell;
                const auto at = reference.blocks.lower_bound(start);
                const unsigned int choice = static_cast<unsigned int>(random() % 10);
                if (at == reference.blocks.end() || at->first != start)
                {
                    if (growing)
                    {
                        const uint64_t size = 1 + random() % cell;
                        tested.insert(start, size);
                        reference.blocks[start] = size;
                    }
                }
                else if (choice < (growing ? 3u : 8u))
                {
                    tested.erase(start);
                    reference.blocks.erase(at);
                }
                else
                {
                    // From the front, from the back, or grown up to its cell's end.
                    const uint64_t size = at->second;
                    uint64_t newOffset = start;
                    uint64_t newSize = 1 + random() % cell;
                    if (choice == 9 && size > 1)
                    {
                        const uint64_t taken = 1 + random() % (size - 1);
                        newOffset = start + taken;
                        newSize = size - taken;
                    }
                    tested.reshape(start, newOffset, newSize);
                    reference.blocks.erase(at);
                    reference.blocks[newOffset] = newSize;
                    // The block now starts elsewhere: the next visit of its cell finds it by that offset.
                    if (newOffset != start)
                    {
                        tested.reshape(newOffset, start, newSize);
                        reference.blocks.erase(newOffset);
                        reference.blocks[start] = newSize;
                    }
                }
                mostRuns = std::max(mostRuns, tested.runCount());
                if (step % 97 == 0)
                {
                    expectSame(tested, reference);
                    // Sparse neighbours join: runs stay a few times fewer than the blocks as these go.
                    ASSERT_LE(tested.runCount(), reference.blocks.size() / 4 + 2);
                    for (const uint64_t probe : {uint64_t(0), start, start + 1, start + cell, cells * cell})
                    {
                        const FreeBlockRuns::Neighbours got = tested.around(probe);
                        const FreeBlockRuns::Neighbours expected = reference.around(probe);
                        ASSERT_EQ(got.atOrBefore, expected.atOrBefore) << "probe " << probe;
                        ASSERT_EQ(got.after, expected.after) << "probe " << probe;
                    }
                    for (const uint64_t alignment : {uint64_t(1), uint64_t(256), uint64_t(768), uint64_t(64) << 10})
                    {
                        const uint64_t size = 1 + random() % cell;
                        ASSERT_EQ(tested.firstFit(size, alignment), reference.firstFit(size, alignment))
                            << "size " << size << " alignment " << alignment;
                    }
                }
            }
            expectSame(tested, reference);
            // The runs did split and rejoin: the thousands of blocks were never in one or two runs.
            EXPECT_GT(mostRuns, 3000 / FreeBlockRuns::RUN_CAPACITY);
        }
    }

    // Small blocks taken from one large block and given back in random order: the free blocks grow to
    // some thousands, so that taking and giving back split, empty and join the runs, and every offset
    // taken and every state is the ordered map's.
    TEST(FreeBlockRunsTest, TakingAndGivingBackAnswerAsAnOrderedMapDoes)
    {
        constexpr uint64_t space = 64ull << 20;
        for (unsigned int seed : {5u, 13u})
        {
            SCOPED_TRACE(seed);
            std::mt19937_64 random(seed);
            FreeBlockRuns tested;
            ReferenceBlocks reference;
            tested.give(0, space);
            reference.give(0, space);
            TakeAndGiveBack churn;
            const auto sizeBound = [](uint64_t alignment) { return alignment < (4ull << 20) ? uint64_t(8192) : uint64_t(1) << 20; };
            size_t mostRuns = 0;
            for (int step = 0; step < 20000; ++step)
            {
                // Grows to some thousands of blocks taken, then churns.
                ASSERT_TRUE(churn.step(tested, reference, random, churn.taken.size() < 4000 ? 70u : 50u, sizeBound)) << "step " << step;
                mostRuns = std::max(mostRuns, tested.runCount());
                if (step % 97 == 0)
                    expectSame(tested, reference);
            }
            expectSame(tested, reference);
            churn.giveAllBack(tested, reference);
            expectSame(tested, reference);
            EXPECT_EQ(tested.blocks(), (std::vector<Block>{{0, space}}));
            EXPECT_GT(mostRuns, 1000 / FreeBlockRuns::RUN_CAPACITY);
        }
    }

    TEST(FreeBlockRunsTest, AskingForAnOffsetNoBlockStartsAtChangesNothing)
    {
        FreeBlockRuns blocks;
        blocks.insert(4096, 100);
        blocks.erase(4097);
        blocks.reshape(0, 0, 50);
        EXPECT_EQ(blocks.blocks(), (std::vector<Block>{{4096, 100}}));
        blocks.erase(4096);
        EXPECT_TRUE(blocks.empty());
        EXPECT_EQ(blocks.largest(), 0u);
        EXPECT_EQ(blocks.firstFit(1, 1).first, NONE);
        EXPECT_EQ(blocks.around(10).atOrBefore.first, NONE);
        EXPECT_EQ(blocks.around(10).after.first, NONE);
    }
}
