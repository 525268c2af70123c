/*
 * Drives the pool from outside through adding, flushing, cancelling, resizing and destruction. The
 * ordered tests hold a task on its thread with gates, so that the state of the queue is known when
 * the test acts, and then compare the journal of run and delete lines. The stress tests count
 * completions with a bounded wait instead, so that a lost task shows as a failure. Objects that
 * tasks refer to have to outlive those tasks, which decides where they are declared and where a
 * test waits.
 */
#include "Probes.h"

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/LogManager.h>
#include <QuenvarTasks/TakerLimit.h>
#include <QuenvarTasks/ThreadPool.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

using qvMemory::makeUnique;
using qvTasks::ThreadPool;
using namespace qvTasksTests;

using Lines = std::vector<std::string>;

namespace
{
    // Counts finished tasks and lets a test wait for a number of them.
    class Countdown
    {
    public:
        // The count changes under the same mutex the waiter checks it with, so a waiter cannot
        // miss the notification between finding the count too low and going to sleep.
        void done()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
            m_condition.notify_all();
        }

        // Returns false when kHang passes first, so a stranded task fails an assertion instead of
        // hanging the run. The count is never reset, so callers pass a running total, not the
        // number of new completions.
        bool waitFor(unsigned count)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            return m_condition.wait_for(lock, kHang, [&] { return m_count >= count; });
        }

        unsigned count()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_count;
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_condition;
        unsigned m_count = 0;
    };

    // Records by number when it runs and when it is deleted.
    struct NumberLog
    {
        // Guards both vectors against the workers. Tests read them without it only at points where
        // no worker can be writing.
        std::mutex mutex;
        std::vector<int> ran;
        std::vector<int> deleted;
    };

    // Keeps a reference to the log, so the log must outlive the task. Recording in the destructor
    // makes tasks that are deleted without running visible too.
    class NumberedTask : public qvTasks::Task
    {
    public:
        NumberedTask(NumberLog& log, int number) : m_log(log), m_number(number) {}
        ~NumberedTask() override
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.deleted.push_back(m_number);
        }

        void onAsyncWork() override
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.ran.push_back(m_number);
        }

    private:
        NumberLog& m_log;
        int m_number;
    };

    // The loop stops on equality, which lets it count down as well: numbers(999, -1, -1) yields
    // 999 to 0. The steps must therefore land exactly on end, since one that jumps over it would
    // not stop the loop there.
    std::vector<int> numbers(int first, int end, int step = 1)
    {
        std::vector<int> result;
        for (int number = first; number != end; number += step)
            result.push_back(number);
        return result;
    }
}

TEST(ThreadPool, TasksQueuedWithoutThreadsRunOnceThreadsArrive)
{
    Journal journal;
    ThreadPool pool;
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_EQ(pool.getThread(0), nullptr);
    for (const char* name : {"A", "B", "C"})
        pool.addTask(makeUnique<TaskProbe>(journal, name));
    EXPECT_TRUE(journal.lines().empty());

    // Not left stranded until some later addTask: the new thread drains the queue, oldest first.
    ASSERT_TRUE(pool.resizeForThreadCount(1));
    // The worker writes the journal while the test goes on, so the comparison has to wait for the
    // last expected line.
    journal.waitFor("delete C");
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete A", "run B", "delete B", "run C", "delete C"}));
}

TEST(ThreadPool, BusyThreadRunsTheQueueInOrderAndFlushWaitsForIt)
{
    Journal journal;
    Gate started;
    Gate release;
    ThreadPool pool(1);
    ASSERT_NE(pool.getThread(0), nullptr);
    // Valid indexes end at the count minus one; the count itself is already out of range and gives
    // nullptr.
    EXPECT_EQ(pool.getThread(pool.getThreadCount()), nullptr);
    pool.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    // Only once A occupies the single thread is it certain that B, C and D go to the queue instead
    // of straight to the thread.
    started.wait();
    EXPECT_FALSE(pool.getThread(0)->getCurrentlyWaiting());
    for (const char* name : {"B", "C", "D"})
        pool.addTask(makeUnique<TaskProbe>(journal, name));
    // The gate holds A and flush waits for A, so the gate has to open first.
    release.open();
    ASSERT_TRUE(pool.flush());
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete A", "run B", "delete B", "run C", "delete C", "run D",
                                      "delete D"}));
    EXPECT_EQ(pool.getThreadCount(), 1u);

    // The fresh thread takes work.
    pool.addTask(makeUnique<TaskProbe>(journal, "E"));
    journal.waitFor("delete E");
}

TEST(ThreadPool, CancelDeletesQueuedTasksUnrunWhileTheRunningOneCompletes)
{
    Journal journal;
    Gate started;
    Gate release;
    ThreadPool pool(1);
    pool.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    started.wait();
    pool.addTask(makeUnique<TaskProbe>(journal, "B"));
    pool.addTask(makeUnique<TaskProbe>(journal, "C"));
    pool.cancelPendingTasks();
    // Checked without waiting: the queued tasks are gone by the time the cancel returns, newest
    // first, while A is still held and has no delete line yet.
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete C", "delete B"}));
    release.open();
    pool.flush();
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete C", "delete B", "delete A"}));
}

TEST(ThreadPool, DestructionCancelsTheQueueAndWaitsForRunningTasks)
{
    Journal journal;
    Gate startedA;
    Gate startedB;
    Gate release;
    ThreadPool* pool = new ThreadPool(2);
    pool->addTask(makeUnique<TaskProbe>(journal, "A", &startedA, &release));
    pool->addTask(makeUnique<TaskProbe>(journal, "B", &startedB, &release));
    startedA.wait();
    startedB.wait();
    pool->addTask(makeUnique<TaskProbe>(journal, "C"));
    // The destructor blocks until A and B end, and they need this thread to open the gate, so the
    // deletion runs on a thread of its own.
    std::thread destroyer([pool] { delete pool; });
    // C is deleted while both workers are still held, which shows that the queue is emptied before
    // the running tasks are waited for. Opening the gate earlier could let a worker take C and run
    // it.
    journal.waitFor("delete C");
    release.open();
    destroyer.join();
    const Lines lines = journal.lines();
    // Five lines: run and delete for A and for B, plus the deletion of C. A and B run on different
    // threads, so their lines may come in either order and are searched for one by one.
    EXPECT_EQ(lines.size(), 5u);
    for (const char* line : {"run A", "run B", "delete A", "delete B"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "run C"), lines.end());
}

TEST(ThreadPool, ShrinkingWaitsForTheDroppedThreadsWork)
{
    Journal journal;
    Gate started;
    Gate release;
    ThreadPool pool(2);
    // Both threads busy, so D waits in the queue for one of them.
    Gate startedOther;
    pool.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    pool.addTask(makeUnique<TaskProbe>(journal, "B", &startedOther, &release));
    started.wait();
    startedOther.wait();
    pool.addTask(makeUnique<TaskProbe>(journal, "D"));
    release.open();
    ASSERT_TRUE(pool.resizeForThreadCount(0));
    EXPECT_EQ(pool.getThreadCount(), 0u);
    // Run and delete for A, B and D: even the queued D must have run before the last thread was
    // dropped. Had it been cancelled, there would be five lines.
    EXPECT_EQ(journal.lines().size(), 6u);
    ASSERT_TRUE(pool.resizeForThreadCount(3));
    EXPECT_EQ(pool.getThreadCount(), 3u);
    EXPECT_NE(pool.getThread(2), nullptr);
}

TEST(ThreadPool, EveryTaskRunsExactlyOnceUnderContention)
{
    constexpr unsigned kProducers = 4;
    constexpr unsigned kTasksEach = 2000;
    // Sized up front because atomics can be neither copied nor moved, so the vector could not grow
    // later.
    std::vector<std::atomic<int>> runs(kProducers * kTasksEach);
    Countdown finished;
    ThreadPool pool(3);
    std::vector<std::thread> producers;
    for (unsigned p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (unsigned i = 0; i < kTasksEach; ++i)
            {
                // Each task has a slot of its own: producer 1 starts at 1 * 2000 + 0 = 2000, right
                // after the last slot of producer 0, 1999.
                std::atomic<int>* slot = &runs[p * kTasksEach + i];
                pool.addTask(makeUnique<qvTasks::LambdaTask>([slot, &finished] {
                    slot->fetch_add(1);
                    finished.done();
                }));
            }
        });
    for (std::thread& producer : producers)
        producer.join();
    // No flush: a task stranded in the queue with every thread idle shows here as a wait that never ends.
    ASSERT_TRUE(finished.waitFor(kProducers * kTasksEach)) << finished.count();
    // The total alone could hide one task that ran twice and another that was lost; the slots tell
    // them apart.
    for (const std::atomic<int>& slot : runs)
        ASSERT_EQ(slot.load(), 1);
}

TEST(ThreadPool, ATaskAddedAsTheLastBusyThreadTurnsIdleRuns)
{
    // Each task is added the moment the previous one has run, while its thread is on its way to idle, and
    // nothing is added after it: a task queued behind a thread that then turns idle would wait forever.
    constexpr unsigned kRounds = 10000;
    Countdown finished;
    ThreadPool pool(1);
    for (unsigned round = 0; round < kRounds; ++round)
    {
        pool.addTask(makeUnique<qvTasks::LambdaTask>([&finished] { finished.done(); }));
        // The count runs on over the rounds: round 0 waits for 1, round 9999 for 10000.
        ASSERT_TRUE(finished.waitFor(round + 1)) << "round " << round;
    }
}

TEST(ThreadPool, ATaskThatBlocksTheThreadTakingAloneDoesNotHoldUpTheTasksQueuedBehindIt)
{
    // One busy thread takes alone, as the pool has it for tiny tasks, while the others stand back. When that
    // thread blocks in a task, the others take the queue on: they neither wait for it nor stop for good.
    constexpr int kBefore = 20000;
    constexpr int kBehind = 20000;
    std::atomic<int> done{0};
    // Relaxed order is enough, as only the number matters and no other data is published through
    // it.
    const auto tiny = [&done] { done.fetch_add(1, std::memory_order_relaxed); };
    ThreadPool pool(4);
    // Set by hand, so that the test does not depend on the pool choosing this state by itself.
    qvTasks::ThreadPoolInternals::takerLimit(pool).hold(true);
    for (int i = 0; i < kBefore; ++i)
        pool.addTask(makeUnique<qvTasks::LambdaTask>(tiny));
    Gate blocked;
    Gate release;
    pool.addTask(makeUnique<qvTasks::LambdaTask>([&] {
        blocked.open();
        release.wait();
    }));
    for (int i = 0; i < kBehind; ++i)
        pool.addTask(makeUnique<qvTasks::LambdaTask>(tiny));
    blocked.wait();
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    // The blocking task is not counted, so the target is 20000 + 20000 = 40000. It has to be
    // reached while release is still closed, hence by the other three threads.
    while (done.load() != kBefore + kBehind && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(done.load(), kBefore + kBehind);
    release.open();
    // The two gates are declared after the pool and so are destroyed before it. Flushing here
    // makes sure that the blocking task has finished with them.
    pool.flush();
}

TEST(ThreadPool, TasksMayAddTasksToTheirOwnPool)
{
    constexpr unsigned kChildren = 200;
    Countdown finished;
    ThreadPool pool(2);
    // The children are added from inside a running task, which would deadlock if the pool held its
    // queue's lock while running one.
    pool.addTask(makeUnique<qvTasks::LambdaTask>([&] {
        for (unsigned i = 0; i < kChildren; ++i)
            pool.addTask(makeUnique<qvTasks::LambdaTask>([&finished] { finished.done(); }));
    }));
    ASSERT_TRUE(finished.waitFor(kChildren)) << finished.count();
}

TEST(ThreadPool, AThrowingTaskIsLoggedAndTheQueueGoesOn)
{
    qvTestSupport::CapturingLogger logger;
    // The receiver is shared by the whole process and the logger is a local, so it has to be taken
    // off again before the test ends.
    qvTasks::LogManager::getInstance()->setReceiver(&logger);
    Journal journal;
    Gate started;
    Gate release;
    {
        // The inner scope destroys the pool, and with it the workers that log, before the receiver
        // is removed and the entries are read.
        ThreadPool pool(1);
        pool.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
        started.wait();
        pool.addTask(makeUnique<qvTasks::LambdaTask>([] { throw std::runtime_error("broken"); }));
        pool.addTask(makeUnique<TaskProbe>(journal, "B"));
        release.open();
        // B sits behind the throwing task on the only thread, so its deletion shows that the
        // exception did not end that thread.
        journal.waitFor("delete B");
    }
    qvTasks::LogManager::getInstance()->setReceiver(nullptr);
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].source, "ThreadPool");
    EXPECT_EQ(logger.entries[0].message, "Task stage ended with an exception: broken");
}

TEST(ThreadPool, FlushAndResizeWhileOtherThreadsAddTasks)
{
    constexpr unsigned kProducers = 2;
    constexpr unsigned kTasksEach = 3000;
    Countdown finished;
    ThreadPool pool(2);
    std::vector<std::thread> producers;
    for (unsigned p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
            for (unsigned i = 0; i < kTasksEach; ++i)
                pool.addTask(makeUnique<qvTasks::LambdaTask>([&finished] { finished.done(); }));
        });
    // Threads are renewed, dropped and added while hand-overs are under way.
    for (unsigned round = 0; round < 20; ++round)
    {
        pool.flush();
        // Goes through 1, 2, 3 and ends on 1 + 19 % 3 = 2. It never reaches 0, so threads remain
        // to finish the queue after the last round.
        pool.resizeForThreadCount(1 + round % 3);
    }
    for (std::thread& producer : producers)
        producer.join();
    ASSERT_TRUE(finished.waitFor(kProducers * kTasksEach)) << finished.count();
}

TEST(ThreadPool, LongQueuesKeepTheirOrderThroughCancelAndDrain)
{
    // Far more tasks than the queue keeps in one piece of its storage, so that both ends cross over.
    constexpr int kCancelled = 1000;
    constexpr int kRun = 700;
    NumberLog log;
    Journal journal;
    Gate started;
    Gate release;
    ThreadPool pool(1);
    pool.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    started.wait();
    for (int number = 0; number < kCancelled; ++number)
        pool.addTask(makeUnique<NumberedTask>(log, number));
    pool.cancelPendingTasks();
    // Readable without the lock, because the only worker is held in A and the cancelled tasks were
    // already deleted.
    EXPECT_TRUE(log.ran.empty());
    EXPECT_EQ(log.deleted, numbers(kCancelled - 1, -1, -1));

    // Only the deletions need clearing, since none of the cancelled tasks ran. The second batch
    // then passes through a queue that has already grown and been emptied.
    log.deleted.clear();
    for (int number = 0; number < kRun; ++number)
        pool.addTask(makeUnique<NumberedTask>(log, number));
    release.open();
    ASSERT_TRUE(pool.flush());
    EXPECT_EQ(log.ran, numbers(0, kRun));
    EXPECT_EQ(log.deleted, numbers(0, kRun));
}
