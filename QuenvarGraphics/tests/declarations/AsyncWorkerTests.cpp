/*
 * Checks how background tasks pass through the shared worker: a task's work runs on pool threads,
 * and its completion runs later, on the thread that calls finalizeWork. The fixture's helper hands
 * over tasks that note the thread of both stages, and the tests compare these notes with their own
 * thread. The calls go in the order ask, waitForWork, finalizeWork; between the last two the work
 * is done but no completion has run. Killing the worker in that gap drops the completions.
 */
#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaSchedulerTask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using qvGraphics::AsyncWorker;

namespace
{
    class AsyncWorkerTest : public ::testing::Test
    {
    protected:
        // The worker is shared by the whole process, so a test that left it alive would pass its
        // state on to the next one. It also ends before the fixture's members do, which the queued
        // lambdas reach through this.
        void TearDown() override { AsyncWorker::kill(); }

        // A task that notes which thread ran each stage.
        void ask(int index)
        {
            AsyncWorker::getInstanceRef().askForResourceWork(qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>(
                [this] {
                    // Several pool threads can be in this lambda at once, and std::set does not
                    // allow concurrent inserts.
                    std::lock_guard<std::mutex> lock(mutex);
                    workThreads.insert(std::this_thread::get_id());
                },
                [this, index] { completions.push_back({index, std::this_thread::get_id()}); }));
        }

        std::mutex mutex;
        std::set<std::thread::id> workThreads;
        // Written by the completions only, which run on the test's thread.
        std::vector<std::pair<int, std::thread::id>> completions;
    };

    TEST_F(AsyncWorkerTest, WorkRunsOnThePoolAndCompletesOnlyOnTheFinalizingThread)
    {
        for (int i = 0; i < 6; ++i)
            ask(i);
        AsyncWorker::getInstanceRef().waitForWork();
        EXPECT_TRUE(completions.empty());
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_FALSE(workThreads.empty());
            // One thread may take several of the six tasks, so the number of threads has an upper
            // bound but no exact value.
            EXPECT_LE(workThreads.size(), size_t(AsyncWorker::THREAD_COUNT));
            EXPECT_EQ(workThreads.count(std::this_thread::get_id()), 0u);
        }

        AsyncWorker::getInstanceRef().finalizeWork();
        // A set, because the order of completions is not fixed. The size check beside it catches
        // repeats, which the set would swallow.
        std::set<int> completed;
        for (const auto& [index, thread] : completions)
        {
            completed.insert(index);
            EXPECT_EQ(thread, std::this_thread::get_id());
        }
        EXPECT_EQ(completions.size(), 6u);
        EXPECT_EQ(completed, (std::set<int>{0, 1, 2, 3, 4, 5}));

        AsyncWorker::getInstanceRef().finalizeWork();
        EXPECT_EQ(completions.size(), 6u);
    }

    TEST_F(AsyncWorkerTest, KilledWorkerCompletesNothingMore)
    {
        for (int i = 0; i < 4; ++i)
            ask(i);
        AsyncWorker::getInstanceRef().waitForWork();
        AsyncWorker::kill();
        EXPECT_EQ(AsyncWorker::getInstanceIfExisting(), nullptr);
        // The kill left no worker, so this call makes a new one, which must know nothing of the
        // four finished tasks.
        AsyncWorker::getInstanceRef().finalizeWork();
        EXPECT_TRUE(completions.empty());
    }

    TEST_F(AsyncWorkerTest, NullRequestIsIgnored)
    {
        AsyncWorker::getInstanceRef().askForResourceWork(nullptr);
        AsyncWorker::getInstanceRef().waitForWork();
        AsyncWorker::getInstanceRef().finalizeWork();
        ask(7);
        AsyncWorker::getInstanceRef().waitForWork();
        AsyncWorker::getInstanceRef().finalizeWork();
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0].first, 7);
    }

    TEST_F(AsyncWorkerTest, SharedWorkIsTakenOnlyWhileTheWorkerExists)
    {
        std::atomic<int> ran{0};
        const auto counting = [&ran] {
            return qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>([&ran] { ++ran; }, nullptr);
        };
        AsyncWorker::kill();
        EXPECT_FALSE(AsyncWorker::exists());
        EXPECT_FALSE(AsyncWorker::askIfExisting(counting()));

        AsyncWorker::getInstance();
        EXPECT_TRUE(AsyncWorker::exists());
        EXPECT_TRUE(AsyncWorker::askIfExisting(counting()));
        AsyncWorker::getInstanceRef().waitForWork();
        EXPECT_EQ(ran.load(), 1);

        // Another thread hands work over while this one kills the worker: every hand-over either reaches the
        // pool, which runs or drops it, or is refused; none reaches a pool that is gone (the sanitizers
        // would say so).
        std::atomic<bool> stop{false};
        std::atomic<int> taken{0};
        std::thread sharer([&] {
            while (!stop.load())
                if (AsyncWorker::askIfExisting(counting()))
                    ++taken;
        });
        while (taken.load() < 100)
            std::this_thread::yield();
        // The kill comes before the stop flag, so the other thread keeps asking during and after
        // it.
        AsyncWorker::kill();
        stop = true;
        sharer.join();
        EXPECT_FALSE(AsyncWorker::exists());
        EXPECT_FALSE(AsyncWorker::askIfExisting(counting()));
        // The extra 1 is the task run before taken began to count. If 100 are taken and 5 of them
        // dropped, ran is 96, within the limit of 101.
        EXPECT_LE(ran.load(), taken.load() + 1);
    }
}
