#include <QuenvarMemory/Sanitizers.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/Task.h>
#include <QuenvarTasks/TaskMemory.h>
#include <QuenvarTasks/Thread.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <set>
#include <vector>

namespace TaskMemory = qvTasks::TaskMemory;

namespace
{
    struct Block
    {
        void* address;
        std::size_t size;
        unsigned char pattern;
    };

    std::vector<Block> allocateFilled(std::size_t size, unsigned count)
    {
        std::vector<Block> blocks;
        for (unsigned i = 0; i < count; ++i)
        {
            Block block{TaskMemory::allocate(size), size, static_cast<unsigned char>(i * 7 + 1)};
            std::memset(block.address, block.pattern, size);
            blocks.push_back(block);
        }
        return blocks;
    }

    // A block shared by two live allocations, or too small for its size, shows as a changed pattern.
    void expectIntact(const std::vector<Block>& blocks)
    {
        for (const Block& block : blocks)
        {
            const auto* bytes = static_cast<const unsigned char*>(block.address);
            for (std::size_t i = 0; i < block.size; ++i)
                ASSERT_EQ(bytes[i], block.pattern) << "size " << block.size << ", byte " << i;
        }
    }

    // On a worker thread of this library, which hands its cached blocks on when it ends.
    void releaseOnAnotherThread(const std::vector<Block>& blocks)
    {
        std::promise<void> released;
        {
            qvTasks::Thread worker;
            worker.addTask(qvMemory::makeUnique<qvTasks::LambdaTask>([&blocks, &released] {
                for (const Block& block : blocks)
                    TaskMemory::release(block.address, block.size);
                released.set_value();
            }));
            ASSERT_TRUE(worker.run());
            released.get_future().wait();
        }
    }

    struct alignas(64) AlignedTask : qvTasks::Task
    {
        void onAsyncWork() override {}
        unsigned char payload[64] = {};
    };
}

TEST(TaskMemory, BlocksOfEverySizeHoldTheirBytesAcrossThreadsAndReuse)
{
    // Class edges, typical task sizes and sizes the system heap serves.
    for (std::size_t size : {1u, 15u, 16u, 17u, 40u, 72u, 255u, 256u, 257u, 4096u})
    {
        std::vector<Block> first = allocateFilled(size, 300);
        expectIntact(first);
        releaseOnAnotherThread(first);
        // Drawn in part from the blocks the other thread gave back, and alongside ones still live.
        std::vector<Block> second = allocateFilled(size, 300);
        std::vector<Block> third = allocateFilled(size, 300);
        expectIntact(second);
        expectIntact(third);
        for (const std::vector<Block>* blocks : {&second, &third})
            for (const Block& block : *blocks)
                TaskMemory::release(block.address, block.size);
    }
}

TEST(TaskMemory, BlocksFreedByAnEndedThreadServeTheNextAllocations)
{
    if (!TaskMemory::kRecycles)
        GTEST_SKIP() << "the system heap serves every block under the address sanitizer";
    constexpr unsigned kCount = 2000;
    std::vector<Block> made = allocateFilled(48, kCount);
    std::set<void*> given;
    for (const Block& block : made)
        given.insert(block.address);
    // The thread keeps some of them in its own cache until it ends.
    releaseOnAnotherThread(made);

    std::vector<Block> again = allocateFilled(48, kCount);
    unsigned reused = 0;
    for (const Block& block : again)
        reused += given.count(block.address) != 0 ? 1 : 0;
    // All of them but what the depot could not keep beside blocks earlier tests left there.
    EXPECT_GT(reused, kCount * 9 / 10);
    expectIntact(again);
    for (const Block& block : again)
        TaskMemory::release(block.address, block.size);
}

TEST(TaskMemory, OverAlignedTasksKeepTheirAlignment)
{
    std::vector<qvMemory::UniquePtr<qvTasks::Task>> tasks;
    for (int i = 0; i < 100; ++i)
    {
        tasks.push_back(qvMemory::makeUnique<AlignedTask>());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tasks.back().get()) % 64, 0u);
    }
}

#if defined(QV_ADDRESS_SANITIZER)
// Under the address sanitizer every block goes back to the system heap, whichever compiler built the library:
// a block recycled here instead would take a write after its release without a word.
TEST(TaskMemoryDeathTest, ABlockWrittenAfterItsReleaseIsReportedUnderTheAddressSanitizer)
{
    EXPECT_DEATH(
        {
            void* block = TaskMemory::allocate(48);
            TaskMemory::release(block, 48);
            static_cast<volatile unsigned char*>(block)[0] = 1;
        },
        "heap-use-after-free");
}
#endif
