/*
 * Checks the store that keeps large freed blocks for reuse, first directly through take and give,
 * then through copies of a render command queue. The kept blocks are shared by the whole process,
 * so the fixture empties the store around each test. Addresses are compared to tell a reused block
 * from a new one.
 */
#include <QuenvarGraphics/scene/RecycledBlocks.h>
#include <QuenvarGraphics/scene/RenderCommandQueue.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace blocks = qvGraphics::recycledBlocks;

namespace
{
    // Every test starts with no kept block, whatever ran before it in the process.
    class RecycledBlocksTest : public ::testing::Test
    {
    protected:
        void SetUp() override { blocks::releaseKept(); }
        void TearDown() override { blocks::releaseKept(); }
    };
}

TEST_F(RecycledBlocksTest, ALargeBlockGivenBackServesTheNextRequestOfAboutItsSize)
{
    const size_t large = 300 * 1024;
    struct Case
    {
        const char* name;
        size_t given;
        size_t asked;
        bool reused;
    };
    const Case cases[] = {
        {"the same size", large, large, true},
        {"a little more, within the rounded size", large, large + 1000, true},
        {"a third of it", large, large / 3, true},
        {"a quarter of its rounded size or less", large, blocks::RECYCLED_SIZE, false},
        {"more than its rounded size", large, 2 * large, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* first = blocks::take(c.given);
        // Writes to every byte asked for, so that a block shorter than promised has a chance to
        // show up.
        std::memset(first, 0x5a, c.given);
        blocks::give(first, c.given);
        // The block just given back must be the only one kept, which holds only because every row
        // starts with an empty store.
        EXPECT_EQ(blocks::getKeptCount(), 1u);
        void* second = blocks::take(c.asked);
        if (c.reused)
            EXPECT_EQ(second, first);
        else
            EXPECT_NE(second, first);
        // The whole size asked for is usable.
        std::memset(second, 0xa5, c.asked);
        // give is told the same size that was asked of take.
        blocks::give(second, c.asked);
        // Drops whatever this row left behind, so that the next row's count starts from zero.
        blocks::releaseKept();
    }

    // A small block goes back to the heap, which reuses small blocks well by itself.
    void* small = blocks::take(1000);
    blocks::give(small, 1000);
    EXPECT_EQ(blocks::getKeptCount(), 0u);
}

TEST_F(RecycledBlocksTest, OnlyTheNewestBlocksAreKeptAndEachIsHandedOutOnce)
{
    const size_t size = blocks::RECYCLED_SIZE;
    std::vector<void*> taken;
    // Takes two blocks more than the store will keep, so that giving them all back overflows it.
    for (size_t i = 0; i < blocks::KEPT_BLOCKS + 2; ++i)
        taken.push_back(blocks::take(size));
    for (void* block : taken)
        blocks::give(block, size);
    EXPECT_EQ(blocks::getKeptCount(), blocks::KEPT_BLOCKS);

    // The two oldest went back to the heap; the others come back once each.
    std::vector<void*> again;
    for (size_t i = 0; i < blocks::KEPT_BLOCKS; ++i)
        again.push_back(blocks::take(size));
    EXPECT_EQ(blocks::getKeptCount(), 0u);
    for (size_t i = 0; i < again.size(); ++i)
    {
        // Compares each block with those handed out before it, so that no block is given to two
        // owners.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(again[i], again[j]);
        bool kept = false;
        // The blocks were given back in the order they were taken, so indexes 0 and 1 are the
        // oldest, the ones pushed out. The search starts after them.
        for (size_t k = 2; k < taken.size(); ++k)
            kept = kept || again[i] == taken[k];
        EXPECT_TRUE(kept) << i;
    }
    for (void* block : again)
        blocks::give(block, size);
}

TEST_F(RecycledBlocksTest, AQueueCopiedFrameAfterFrameReusesTheStorageOfTheCopyDroppedBefore)
{
    qvGraphics::RenderCommandQueue baked;
    auto* entity = reinterpret_cast<qvGraphics::Entity*>(0x40);
    // This many commands make the queue's storage large enough to be kept when a copy is dropped.
    for (int i = 0; i < 10000; ++i)
        baked.addCommand(qvGraphics::RenderCommand::prepareInstance(entity));
    const qvGraphics::RenderCommand* previous = nullptr;
    for (int frame = 0; frame < 3; ++frame)
    {
        // The copy dies at the end of each pass and gives its storage back before the next pass
        // copies again.
        const qvGraphics::RenderCommandQueue copy = baked;
        ASSERT_EQ(copy.getCommands(), baked.getCommands()) << frame;
        if (previous != nullptr)
        {
            EXPECT_EQ(copy.getCommands().data(), previous) << frame;
        }
        // By the next pass this points to storage already given back, so it is only compared as an
        // address and never read through.
        previous = copy.getCommands().data();
    }
}
