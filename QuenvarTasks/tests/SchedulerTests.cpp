/*
 * Drives a scheduler through its task stages and checks what it keeps about order, thread and
 * deletion. Most tests queue or resolve probes that write each stage to a journal, hold workers at
 * gates so that the order is forced, then compare the journal's lines. An added task passes
 * through a worker before a tick or flush syncs it; a resolved one skips the worker and waits for
 * the tick. Journals are declared ahead of the scheduler, since its tasks write to them even while
 * being deleted.
 */
#include "Probes.h"

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaSchedulerTask.h>
#include <QuenvarTasks/LogManager.h>
#include <QuenvarTasks/Scheduler.h>
#include <QuenvarTasks/ThreadPool.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using qvMemory::makeUnique;
using qvTasks::Scheduler;
using namespace qvTasksTests;

using Lines = std::vector<std::string>;

TEST(Scheduler, TickCompletesInResolutionOrderThenDeletes)
{
    Journal journal;
    Scheduler scheduler;
    scheduler.tick();
    EXPECT_TRUE(journal.lines().empty());

    // Resolving puts a task straight among the finished ones, so no "run" line appears; the names
    // are out of alphabetical order to show that the order of resolution counts. The three
    // deletions follow the last sync, not each its own.
    for (const char* name : {"B", "A", "C"})
        scheduler.resolveTask(makeUnique<SchedulerProbe>(journal, name));
    scheduler.tick();
    EXPECT_EQ(journal.lines(), (Lines{"sync B", "sync A", "sync C", "delete B", "delete A", "delete C"}));
    scheduler.tick();
    EXPECT_EQ(journal.lines().size(), 6u);
}

TEST(Scheduler, StagesRunOnTheWorkerThenOnTheTickingThread)
{
    Journal journal;
    Gate started;
    Gate release;
    Scheduler scheduler(1);
    ASSERT_EQ(scheduler.getThreadCount(), 1u);
    ASSERT_NE(scheduler.getThread(0), nullptr);

    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "B", &started, &release));
    started.wait();
    // Queued behind B on the one thread: their asynchronous stages complete in the order B, A, C.
    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "A"));
    int syncs = 0;
    scheduler.addTask(makeUnique<qvTasks::LambdaSchedulerTask>(nullptr, [&syncs] { ++syncs; }));
    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "C"));
    scheduler.tick();
    EXPECT_EQ(journal.lines(), (Lines{"run B"}));
    release.open();

    // flush returns with every onSync called, here.
    std::thread::id seen;
    scheduler.addTask(
        makeUnique<qvTasks::LambdaSchedulerTask>(nullptr, [&seen] { seen = std::this_thread::get_id(); }));
    ASSERT_TRUE(scheduler.flush());
    EXPECT_EQ(seen, std::this_thread::get_id());
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(journal.lines(), (Lines{"run B", "run A", "run C", "sync B", "sync A", "sync C", "delete B",
                                      "delete A", "delete C"}));
}

TEST(Scheduler, WithoutThreadsNothingRunsAndDestructionDeletesUnrun)
{
    Journal journal;
    {
        Scheduler scheduler;
        scheduler.addTask(makeUnique<SchedulerProbe>(journal, "A"));
        scheduler.tick();
        scheduler.flush();
        EXPECT_TRUE(journal.lines().empty());
    }
    EXPECT_EQ(journal.lines(), (Lines{"delete A"}));
}

TEST(Scheduler, CancelLeavesTheRunningTaskToReachItsSync)
{
    Journal journal;
    Gate started;
    Gate release;
    Scheduler scheduler(1);
    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "A", &started, &release));
    started.wait();
    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "B"));
    // A is already on the worker and out of reach, so only B is dropped, and it is deleted before
    // the call returns: the journal shows it while A is still held at its gate.
    scheduler.cancelPendingTasks();
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete B"}));
    release.open();
    scheduler.flush();
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete B", "sync A", "delete A"}));
}

TEST(Scheduler, NoSyncAfterDestruction)
{
    Journal journal;
    Gate started;
    Gate release;
    // On the heap, so that a second thread can be inside the destructor while this one still has
    // the gate to open.
    Scheduler* scheduler = new Scheduler(2);
    scheduler->resolveTask(makeUnique<SchedulerProbe>(journal, "done"));
    scheduler->addTask(makeUnique<SchedulerProbe>(journal, "running", &started, &release));
    started.wait();
    // Both threads busy: the third waits in the queue.
    Gate startedOther;
    scheduler->addTask(makeUnique<SchedulerProbe>(journal, "other", &startedOther, &release));
    startedOther.wait();
    scheduler->addTask(makeUnique<SchedulerProbe>(journal, "queued"));
    std::thread destroyer([scheduler] { delete scheduler; });
    // The destructor must drop the queue before it waits for its threads, which are both held
    // here. Opening the gate only after this line is recorded also keeps a freed thread from
    // taking the queued task.
    journal.waitFor("delete queued");
    release.open();
    destroyer.join();
    const Lines lines = journal.lines();
    for (const char* line : {"delete done", "run running", "delete running", "run other", "delete other"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The five lines checked above and "delete queued" make six, which leaves no room for a "run
    // queued".
    EXPECT_EQ(lines.size(), 6u);
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("sync", 0), 0u) << line;
}

TEST(Scheduler, WaitingForAsyncWorkLeavesEverySyncToTheNextTick)
{
    Journal journal;
    Gate started;
    Gate release;
    Scheduler scheduler(2);
    scheduler.addTask(makeUnique<SchedulerProbe>(journal, "A", &started, &release));
    started.wait();
    for (const char* name : {"B", "C", "D"})
        scheduler.addTask(makeUnique<SchedulerProbe>(journal, name));
    release.open();
    ASSERT_TRUE(scheduler.waitForAsyncWork());
    Lines lines = journal.lines();
    // Two threads record these in varying order, so they are sorted before comparing; a sync or
    // deletion made too early would show as an extra line.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"run A", "run B", "run C", "run D"}));
    scheduler.tick();
    EXPECT_EQ(journal.lines().size(), 12u);
}

TEST(Scheduler, TasksResolvedOnSeveralThreadsCompleteInResolutionOrderAcrossTicks)
{
    // The threads take turns, so the resolutions have one order; the test's thread ticks meanwhile. A thread
    // waiting for its turn sleeps rather than spins: four spinning threads beside the ticking one starve the
    // thread whose turn it is on a machine of two cores, above all under the thread sanitizer.
    constexpr int kThreads = 4;
    constexpr int kTasks = 2000;
    Scheduler scheduler;
    std::atomic<int> turn{0};
    std::mutex turnMutex;
    std::condition_variable turnTaken;
    std::vector<int> synced;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Thread 1 takes 1, 5, 9 and so on, so each number has one owner.
            for (int i = t; i < kTasks; i += kThreads)
            {
                {
                    std::unique_lock<std::mutex> lock(turnMutex);
                    turnTaken.wait(lock, [&] { return turn.load() == i; });
                }
                // Resolved before the turn moves on, which makes the numbers the order of
                // resolution. The vector needs no lock, as only the ticking thread runs the syncs.
                scheduler.resolveTask(
                    makeUnique<qvTasks::LambdaSchedulerTask>(nullptr, [&synced, i] { synced.push_back(i); }));
                {
                    // Stored under the mutex, or a thread that has just found it is not its turn
                    // could miss the notification before it sleeps. All are woken because only one
                    // particular thread can go on.
                    std::lock_guard<std::mutex> lock(turnMutex);
                    turn.store(i + 1);
                }
                turnTaken.notify_all();
            }
        });
    while (turn.load() != kTasks)
        scheduler.tick();
    for (std::thread& thread : threads)
        thread.join();
    // The last tasks may have been resolved after the loop's final tick took the list.
    scheduler.tick();
    ASSERT_EQ(synced.size(), static_cast<size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ(synced[i], i) << "at " << i;
}

TEST(Scheduler, TasksResolvedWhileTickingCompleteExactlyOnceInEachThreadsOrder)
{
    // The threads resolve as fast as they can while the test's thread ticks: tasks keep arriving while a
    // tick takes the list, and must neither be lost, nor run twice, nor overtake their own thread's earlier ones.
    constexpr int kThreads = 4;
    constexpr int kTasks = 5000;
    Scheduler scheduler;
    std::atomic<int> running{kThreads};
    std::vector<std::vector<int>> synced(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i)
                scheduler.resolveTask(makeUnique<qvTasks::LambdaSchedulerTask>(
                    nullptr, [&synced, t, i] { synced[t].push_back(i); }));
            // Counted down after the thread's last resolution, so at zero every task has been
            // handed over and one more tick completes the rest.
            running.fetch_sub(1);
        });
    while (running.load() != 0)
        scheduler.tick();
    for (std::thread& thread : threads)
        thread.join();
    scheduler.tick();
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(synced[t].size(), static_cast<size_t>(kTasks)) << "thread " << t;
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(synced[t][i], i) << "thread " << t << " at " << i;
    }
}

TEST(Scheduler, AThrowingAsyncStageIsLoggedAndItsSyncStillRuns)
{
    qvTestSupport::CapturingLogger logger;
    qvTasks::LogManager::getInstance()->setReceiver(&logger);
    int syncs = 0;
    {
        // The inner scope ends the scheduler before the receiver is reset, and the reset comes
        // before the logger on the stack goes.
        Scheduler scheduler(1);
        scheduler.addTask(makeUnique<qvTasks::LambdaSchedulerTask>([] { throw std::runtime_error("broken"); },
                                                                    [&syncs] { ++syncs; }));
        ASSERT_TRUE(scheduler.flush());
    }
    qvTasks::LogManager::getInstance()->setReceiver(nullptr);
    EXPECT_EQ(syncs, 1);
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].source, "Scheduler");
    EXPECT_EQ(logger.entries[0].message, "Task stage ended with an exception: broken");
}

namespace
{
    // Hands a copy of itself to a plain pool from its asynchronous stage, once.
    class CopyingTask : public qvTasks::SchedulerTask
    {
    public:
        CopyingTask(qvTasks::ThreadPool* pool, int& syncs) : m_pool(pool), m_syncs(syncs) {}
        void onAsyncWork() override
        {
            if (m_pool == nullptr)
                return;
            auto copy = makeUnique<CopyingTask>(*this);
            // Cleared before the pool gets the copy, since its thread may run it at once; with the
            // pool still set, each copy would make another without end.
            copy->m_pool = nullptr;
            m_pool->addTask(std::move(copy));
        }
        void onSync() override { ++m_syncs; }

    private:
        qvTasks::ThreadPool* m_pool;
        int& m_syncs;
    };
}

// A scheduler task belongs to the scheduler it was added to, not its copies: a pool without a scheduler runs
// those as any task.
TEST(Scheduler, ATaskOutsideTheSchedulerRunsAndIsDeletedWithoutSync)
{
    Journal journal;
    qvTasks::ThreadPool pool(1);
    pool.addTask(makeUnique<SchedulerProbe>(journal, "alone"));
    pool.flush();
    EXPECT_EQ(journal.lines(), (Lines{"run alone", "delete alone"}));

    int syncs = 0;
    Scheduler scheduler(1);
    scheduler.addTask(makeUnique<CopyingTask>(&pool, syncs));
    // By now the original has handed its copy to the pool, so the flush below has it to wait for.
    // The tick comes last, so that a copy wrongly given back to the scheduler would raise the
    // count to 2.
    ASSERT_TRUE(scheduler.waitForAsyncWork());
    pool.flush();
    scheduler.tick();
    EXPECT_EQ(syncs, 1);
}
