#include <QuenvarMemory/FreeBlockArray.h>
#include <QuenvarMemory/PageFreeBlocks.h>

#include "FreeBlocksReference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace qvMemoryTests;

namespace
{
    using qvMemory::FreeBlockArray;
    using qvMemory::PageFreeBlocks;

    // Blocks taken from a whole page and given back in random order, the taken count rising to some
    // hundreds, falling to a handful and rising again: the free blocks pass the array's room, go to the
    // runs, come back. Every offset taken and every state is the ordered map's. A page too large for the
    // array's values stays in the runs, its offsets past 32 bits.
    TEST(PageFreeBlocksTest, TakingAndGivingBackAnswerAsAnOrderedMapDoesInTheArrayAndInTheRuns)
    {
        struct Case
        {
            uint64_t space;
            bool array;
        };
        for (const Case& tried : {Case{64ull << 20, true}, Case{FreeBlockArray::LARGEST_PAGE, true}, Case{8ull << 30, false}})
        {
            SCOPED_TRACE(tried.space);
            std::mt19937_64 random(tried.space);
            PageFreeBlocks tested(tried.space);
            ReferenceBlocks reference;
            tested.give(0, tried.space);
            reference.give(0, tried.space);
            TakeAndGiveBack churn;
            const auto sizeBound = [&tried](uint64_t alignment) { return alignment == (4ull << 20) ? tried.space / 64 : tried.space / 2048; };
            int movesToRuns = 0;
            int movesBack = 0;
            bool wasInRuns = tested.inRuns();
            for (int step = 0; step < 9000; ++step)
            {
                const size_t wanted = step < 3000 ? 600 : step < 6000 ? 4 : 600;
                ASSERT_TRUE(churn.step(tested, reference, random, churn.taken.size() < wanted ? 70u : 30u, sizeBound)) << "step " << step;
                movesToRuns += !wasInRuns && tested.inRuns();
                movesBack += wasInRuns && !tested.inRuns();
                wasInRuns = tested.inRuns();
                ASSERT_TRUE(tried.array || tested.inRuns());
                // Every maximum at every step: one left too high for a while answers later requests wrongly.
                ASSERT_EQ(tested.largest(), reference.largestHeld(1)) << "step " << step;
                for (int alignmentClass = 0; alignmentClass < qvMemory::FreeBlockRuns::ALIGNMENT_CLASSES; ++alignmentClass)
                    ASSERT_EQ(tested.largestAligned(alignmentClass), reference.largestHeld(qvMemory::FreeBlockRuns::PLACEMENT_ALIGNMENTS[alignmentClass]))
                        << "step " << step;
                if (step % 53 == 0)
                    expectSameBlocks(tested, reference);
            }
            expectSameBlocks(tested, reference);
            churn.giveAllBack(tested, reference);
            EXPECT_EQ(tested.blocks(), (std::vector<Block>{{0, tried.space}}));
            expectSameBlocks(tested, reference);
            if (tried.array)
            {
                EXPECT_GE(movesToRuns, 2);
                EXPECT_GE(movesBack, 1);
                EXPECT_FALSE(tested.inRuns());
            }
            else
                EXPECT_GT(churn.highestTaken, 4ull << 30);
        }
    }

    // A full array takes and frees what fits its entries, and refuses, changing nothing, only what needs
    // one more: a take leaving a gap before and a rest after, a free touching no block.
    TEST(PageFreeBlocksTest, AFullArrayRefusesOnlyWhatNeedsOneMoreEntry)
    {
        FreeBlockArray blocks;
        std::vector<Block> expected;
        // Blocks of 500 bytes from 1, one every 1000 bytes.
        for (uint64_t at = 0; at < FreeBlockArray::CAPACITY; ++at)
        {
            ASSERT_TRUE(blocks.give(1 + 1000 * at, 500));
            expected.emplace_back(1 + 1000 * at, 500);
        }
        ASSERT_EQ(blocks.count(), FreeBlockArray::CAPACITY);
        EXPECT_EQ(blocks.take(10, 256), FreeBlockArray::FULL);
        EXPECT_FALSE(blocks.give(600, 10));
        EXPECT_EQ(blocks.blocks(), expected);

        // The rest only, the gap only, the whole block: no entry more.
        EXPECT_EQ(blocks.take(10, 1), 1u);
        expected[0] = {11, 490};
        EXPECT_EQ(blocks.take(990, 1024), NONE);
        EXPECT_EQ(blocks.take(477, 1024), 1024u);
        expected[1] = {1001, 23};
        EXPECT_EQ(blocks.take(500, 1), 2001u);
        expected.erase(expected.begin() + 2);
        EXPECT_EQ(blocks.blocks(), expected);
        // Touching the block before, the one after, both.
        EXPECT_TRUE(blocks.give(1, 10));
        EXPECT_TRUE(blocks.give(1024, 477));
        EXPECT_TRUE(blocks.give(501, 500));
        expected[0] = {1, 1500};
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(blocks.blocks(), expected);
        EXPECT_EQ(blocks.largest(0), 1500u);
    }
}

namespace
{
    // Three blocks each holding the maximum of one kind alone: a take from one of them lowers that kind's
    // maximum only, and the others stay. In the array and in the runs alike.
    TEST(PageFreeBlocksTest, ATakeFromTheBlockHoldingOneKindsMaximumLowersThatOneOnly)
    {
        struct Case
        {
            const char* name;
            uint64_t size;
            uint64_t alignment;
            uint64_t taken;
            // Plain, at 64 KiB, at 4 MiB, after the take.
            uint64_t largest[3];
        };
        // At 1, 100000 bytes: the largest, 34465 from 64 KiB, none from 4 MiB. At 256 KiB, 90000 bytes: all
        // of them from 64 KiB. At 4 MiB, 80000 bytes: all of them from 4 MiB.
        const Case cases[] = {
            {"plain", 1000, 1, 1, {99000, 90000, 80000}},
            {"64 KiB", 90000, 64ull << 10, 256ull << 10, {100000, 80000, 80000}},
            {"4 MiB", 80000, 4ull << 20, 4ull << 20, {100000, 90000, 0}},
        };
        for (const uint64_t space : {64ull << 20, 8ull << 30})
            for (const Case& tried : cases)
            {
                SCOPED_TRACE(std::string(tried.name) + " in a page of " + std::to_string(space));
                PageFreeBlocks blocks(space);
                blocks.give(1, 100000);
                blocks.give(256ull << 10, 90000);
                blocks.give(4ull << 20, 80000);
                EXPECT_EQ(blocks.take(tried.size, tried.alignment), tried.taken);
                EXPECT_EQ(blocks.largest(), tried.largest[0]);
                EXPECT_EQ(blocks.largestAligned(0), tried.largest[1]);
                EXPECT_EQ(blocks.largestAligned(1), tried.largest[2]);
            }
    }
}
