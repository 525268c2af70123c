#include <QuenvarMemory/Sanitizers.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/TaskQueue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using qvTasks::TaskQueue;

namespace
{
    // Names its submitter and its place in that submitter's sequence.
    class TaggedTask : public qvTasks::Task
    {
    public:
        TaggedTask(unsigned submitter, unsigned index) : submitter(submitter), index(index) {}
        void onAsyncWork() override {}

        const unsigned submitter;
        const unsigned index;
    };

    struct Taken
    {
        unsigned submitter;
        unsigned index;
    };

    struct RaceCase
    {
        unsigned submitters;
        unsigned takers;
        unsigned tasksEach;
        // A thread that empties the queue now and then by takeAll, beside the takers.
        bool drainer;
        // Each taker keeps a hazard slot for its life, as the pool's threads do, instead of one per take.
        bool ownTakers = false;
    };

    // Under ThreadSanitizer every step and every thread's start cost many times more, and the suite runs
    // hundreds of times over: a sixteenth of the tasks still crosses several blocks per case and run, and
    // twelve takers still outnumber the cores.
#ifdef QV_THREAD_SANITIZER
    constexpr unsigned kTaskDivisor = 16;
    constexpr unsigned kMostTakers = 12;
#else
    constexpr unsigned kTaskDivisor = 1;
    constexpr unsigned kMostTakers = 64;
#endif

    class TaskQueueRace : public testing::TestWithParam<RaceCase>
    {
    };

    // Each taker's tasks of one submitter must come in that submitter's order: the queue hands its tasks
    // out oldest first, so a taker that took a later one cannot get an earlier one after it.
    void expectInSubmissionOrder(const std::vector<Taken>& taken, unsigned submitters, const char* who)
    {
        std::vector<long long> last(submitters, -1);
        for (const Taken& task : taken)
        {
            ASSERT_GT(static_cast<long long>(task.index), last[task.submitter])
                << who << " took task " << task.index << " of submitter " << task.submitter << " out of order";
            last[task.submitter] = task.index;
        }
    }
}

// Takers race each other, the submitters and the drainer over far more tasks than a block of the queue's
// storage holds, with a queue kept short so that the head leaves blocks while the tail is still near. With
// more takers than the machine has cores, takers are descheduled in the middle of a take while the head
// leaves their block, and more of them hold hazard slots than one table of them has.
TEST_P(TaskQueueRace, EveryTaskIsTakenOnceInSubmissionOrder)
{
    RaceCase race = GetParam();
    race.tasksEach /= kTaskDivisor;
    race.takers = std::min(race.takers, kMostTakers);
    const unsigned total = race.submitters * race.tasksEach;
    TaskQueue queue;
    std::atomic<unsigned> takenCount{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto record = [&](std::vector<Taken>& into, qvMemory::UniquePtr<qvTasks::Task> task) {
        const auto& tagged = static_cast<const TaggedTask&>(*task);
        into.push_back({tagged.submitter, tagged.index});
        takenCount.fetch_add(1);
    };
    auto unfinished = [&] { return takenCount.load() < total && std::chrono::steady_clock::now() < deadline; };

    std::vector<std::vector<Taken>> byTaker(race.takers);
    std::vector<std::vector<Taken>> byDrain;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < race.takers; ++t)
        threads.emplace_back([&, t] {
            if (race.ownTakers)
            {
                TaskQueue::Taker taker(queue);
                while (unfinished())
                    if (qvMemory::UniquePtr<qvTasks::Task> task = queue.takeFront(taker))
                        record(byTaker[t], std::move(task));
            }
            else
                while (unfinished())
                    if (qvMemory::UniquePtr<qvTasks::Task> task = queue.takeFront())
                        record(byTaker[t], std::move(task));
        });
    if (race.drainer)
        threads.emplace_back([&] {
            while (unfinished())
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                byDrain.emplace_back();
                for (qvMemory::UniquePtr<qvTasks::Task>& task : queue.takeAll())
                    record(byDrain.back(), std::move(task));
            }
        });
    std::vector<std::thread> submitters;
    for (unsigned s = 0; s < race.submitters; ++s)
        submitters.emplace_back([&, s] {
            for (unsigned i = 0; i < race.tasksEach; ++i)
            {
                queue.pushBack(qvMemory::makeUnique<TaggedTask>(s, i));
                // Now and then the takers catch up, and the head waits at a slot not yet written.
                if (i % 1024 == 0)
                    std::this_thread::yield();
            }
        });
    for (std::thread& submitter : submitters)
        submitter.join();
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_EQ(takenCount.load(), total) << "tasks lost";
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.mayHaveTask());
    EXPECT_FALSE(queue.takeFront());
    std::vector<unsigned> takes(total, 0);
    for (const std::vector<Taken>& taken : byTaker)
    {
        expectInSubmissionOrder(taken, race.submitters, "a taker");
        for (const Taken& task : taken)
            ++takes[task.submitter * race.tasksEach + task.index];
    }
    for (const std::vector<Taken>& taken : byDrain)
    {
        expectInSubmissionOrder(taken, race.submitters, "a drain");
        for (const Taken& task : taken)
            ++takes[task.submitter * race.tasksEach + task.index];
    }
    for (unsigned position = 0; position < total; ++position)
        ASSERT_EQ(takes[position], 1u) << "task " << position % race.tasksEach << " of submitter "
                                       << position / race.tasksEach;
}

INSTANTIATE_TEST_SUITE_P(TaskQueue, TaskQueueRace,
                         testing::Values(RaceCase{1, 6, 60000, false}, RaceCase{3, 4, 20000, false},
                                         RaceCase{2, 3, 20000, true}, RaceCase{1, 24, 40000, false, true},
                                         RaceCase{2, 24, 20000, true, false}));

TEST(TaskQueue, TakeAllReturnsTheQueueOldestFirstAcrossBlocks)
{
    // Tasks left over by takes in the first blocks, then more than a block's worth queued behind them.
    constexpr unsigned kTaken = 300;
    constexpr unsigned kQueued = 1000;
    TaskQueue queue;
    for (unsigned i = 0; i < kTaken + kQueued; ++i)
        queue.pushBack(qvMemory::makeUnique<TaggedTask>(0, i));
    for (unsigned i = 0; i < kTaken; ++i)
        ASSERT_EQ(static_cast<TaggedTask&>(*queue.takeFront()).index, i);
    std::vector<qvMemory::UniquePtr<qvTasks::Task>> all = queue.takeAll();
    ASSERT_EQ(all.size(), kQueued);
    for (unsigned i = 0; i < kQueued; ++i)
        EXPECT_EQ(static_cast<TaggedTask&>(*all[i]).index, kTaken + i);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.takeFront());
    // Emptied, the queue goes on in order across its blocks.
    for (unsigned i = 0; i < 600; ++i)
        queue.pushBack(qvMemory::makeUnique<TaggedTask>(0, i));
    for (unsigned i = 0; i < 600; ++i)
        ASSERT_EQ(static_cast<TaggedTask&>(*queue.takeFront()).index, i);
}
