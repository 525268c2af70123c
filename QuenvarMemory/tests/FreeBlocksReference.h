#pragma once

// The free blocks of a page as an ordered map, every question answered by walking it: what the page's
// block sets are checked against.

#include <QuenvarMemory/FreeBlockRuns.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace qvMemoryTests
{
    using Block = qvMemory::FreeBlockRuns::Block;
    // A copy of the library's own: the checks take it by reference, which an imported constant cannot give.
    constexpr uint64_t NONE = qvMemory::FreeBlockRuns::NONE;

    struct ReferenceBlocks
    {
        std::map<uint64_t, uint64_t> blocks;

        static uint64_t held(const Block& block, uint64_t alignment)
        {
            const uint64_t aligned = (block.first + alignment - 1) / alignment * alignment;
            return aligned - block.first < block.second ? block.second - (aligned - block.first) : 0;
        }

        Block firstFit(uint64_t size, uint64_t alignment) const
        {
            for (const auto& block : blocks)
                if (block.second >= size && held(block, alignment) >= size)
                    return block;
            return {NONE, 0};
        }

        uint64_t largestHeld(uint64_t alignment) const
        {
            uint64_t most = 0;
            for (const auto& block : blocks)
                most = std::max(most, held(block, alignment));
            return most;
        }

        // The first fit's aligned offset, what stays free of its block left in place; NONE when none fits.
        uint64_t take(uint64_t size, uint64_t alignment)
        {
            const Block block = firstFit(size, alignment);
            if (block.first == NONE)
                return NONE;
            const uint64_t aligned = (block.first + alignment - 1) / alignment * alignment;
            blocks.erase(block.first);
            if (aligned != block.first)
                blocks[block.first] = aligned - block.first;
            if (block.first + block.second != aligned + size)
                blocks[aligned + size] = block.first + block.second - aligned - size;
            return aligned;
        }

        // Merged with the blocks it touches.
        void give(uint64_t offset, uint64_t size)
        {
            auto at = blocks.emplace(offset, size).first;
            const auto next = std::next(at);
            if (next != blocks.end() && offset + size == next->first)
            {
                at->second += next->second;
                blocks.erase(next);
            }
            if (at != blocks.begin() && std::prev(at)->first + std::prev(at)->second == offset)
            {
                std::prev(at)->second += at->second;
                blocks.erase(at);
            }
        }

        qvMemory::FreeBlockRuns::Neighbours around(uint64_t offset) const
        {
            qvMemory::FreeBlockRuns::Neighbours found = {{NONE, 0}, {NONE, 0}};
            const auto after = blocks.upper_bound(offset);
            if (after != blocks.end())
                found.after = *after;
            if (after != blocks.begin())
                found.atOrBefore = *std::prev(after);
            return found;
        }
    };

    // Blocks taken from a set and given back at random, on the tested set and on the reference alike.
    struct TakeAndGiveBack
    {
        std::vector<Block> taken;
        // The highest offset taken so far.
        uint64_t highestTaken = 0;

        // A take (always while nothing is taken) with the chance given in percent, else a block taken before
        // given back. The take's alignment is one of the usual ones and its size below what sizeBound gives
        // for the alignment. Fails when the tested set took another offset than the reference.
        template <class Blocks, class SizeBound>
        ::testing::AssertionResult step(Blocks& tested, ReferenceBlocks& reference, std::mt19937_64& random, unsigned int takePercent, SizeBound sizeBound)
        {
            if (taken.empty() || random() % 100 < takePercent)
            {
                static const uint64_t alignments[] = {1, 256, 768, 64ull << 10, 4ull << 20};
                const uint64_t alignment = alignments[random() % 5];
                const uint64_t size = 1 + random() % sizeBound(alignment);
                const uint64_t expected = reference.take(size, alignment);
                const uint64_t got = tested.take(size, alignment);
                if (got != expected)
                    return ::testing::AssertionFailure() << "took " << got << " for " << expected << ", size " << size << " alignment " << alignment;
                if (expected != NONE)
                {
                    taken.emplace_back(expected, size);
                    highestTaken = std::max(highestTaken, expected);
                }
                return ::testing::AssertionSuccess();
            }
            const size_t pick = static_cast<size_t>(random() % taken.size());
            tested.give(taken[pick].first, taken[pick].second);
            reference.give(taken[pick].first, taken[pick].second);
            taken[pick] = taken.back();
            taken.pop_back();
            return ::testing::AssertionSuccess();
        }

        // Every block still taken given back, in the order taken.
        template <class Blocks>
        void giveAllBack(Blocks& tested, ReferenceBlocks& reference)
        {
            for (const Block& block : taken)
            {
                tested.give(block.first, block.second);
                reference.give(block.first, block.second);
            }
            taken.clear();
        }
    };

    // The blocks and every kind of maximum, of any set with the FreeBlockRuns questions.
    template <class Blocks>
    void expectSameBlocks(const Blocks& tested, const ReferenceBlocks& reference)
    {
        ASSERT_EQ(tested.blocks(), std::vector<Block>(reference.blocks.begin(), reference.blocks.end()));
        ASSERT_EQ(tested.largest(), reference.largestHeld(1));
        for (int alignmentClass = 0; alignmentClass < qvMemory::FreeBlockRuns::ALIGNMENT_CLASSES; ++alignmentClass)
            ASSERT_EQ(tested.largestAligned(alignmentClass), reference.largestHeld(qvMemory::FreeBlockRuns::PLACEMENT_ALIGNMENTS[alignmentClass]));
        ASSERT_EQ(tested.empty(), reference.blocks.empty());
    }
}
