/*
 * Follows a single worker from before its start to its destruction. A thread keeps at most one
 * pending task, so the tests use gates and the journal to tell a task that is pending from one
 * that has been taken, and to check whether it was run, replaced or deleted unrun. Where log
 * entries are compared, the thread is destroyed first, so that nothing writes them any more.
 */
#include "Probes.h"

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/LogManager.h>
#include <QuenvarTasks/Thread.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using qvMemory::makeUnique;
using qvTasks::Thread;
using namespace qvTasksTests;

using Lines = std::vector<std::string>;

TEST(Thread, SecondTaskBeforeRunReplacesTheFirst)
{
    Journal journal;
    {
        Thread thread;
        thread.addTask(makeUnique<TaskProbe>(journal, "A"));
        thread.addTask(makeUnique<TaskProbe>(journal, "B"));
        // No wait is needed: the replaced task is deleted before addTask returns, and the worker
        // has not been started.
        EXPECT_EQ(journal.lines(), (Lines{"delete A"}));
        ASSERT_TRUE(thread.run());
        journal.waitFor("delete B");
    }
    EXPECT_EQ(journal.lines(), (Lines{"delete A", "run B", "delete B"}));
}

TEST(Thread, NeverStartedThreadDeletesItsPendingTaskUnrun)
{
    Journal journal;
    {
        Thread thread;
        thread.addTask(makeUnique<TaskProbe>(journal, "A"));
    }
    EXPECT_EQ(journal.lines(), (Lines{"delete A"}));
}

TEST(Thread, WaitingOnlyWhileIdle)
{
    Journal journal;
    Gate started;
    Gate release;
    Thread thread;
    EXPECT_TRUE(thread.getCurrentlyWaiting());
    thread.addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    // A pending task alone makes the thread count as busy, even before run() has started the
    // worker.
    EXPECT_FALSE(thread.getCurrentlyWaiting());
    ASSERT_TRUE(thread.run());
    started.wait();
    EXPECT_FALSE(thread.getCurrentlyWaiting());
    release.open();
    journal.waitFor("delete A");
}

TEST(Thread, DestructionWaitsForTheRunningTask)
{
    Journal journal;
    Gate started;
    Gate release;
    Thread* thread = new Thread();
    ASSERT_TRUE(thread->run());
    thread->addTask(makeUnique<TaskProbe>(journal, "A", &started, &release));
    // A must be running before the deletion starts; a task that is still pending could be deleted
    // without being run.
    started.wait();
    // The destructor waits for A, and A waits for the gate that this thread opens, so the deletion
    // needs a thread of its own.
    std::thread destroyer([thread] { delete thread; });
    release.open();
    destroyer.join();
    EXPECT_EQ(journal.lines(), (Lines{"run A", "delete A"}));
}

TEST(Thread, RefusesASecondRunAndSurvivesAThrowingTask)
{
    qvTestSupport::CapturingLogger logger;
    qvTasks::LogManager::getInstance()->setReceiver(&logger);
    {
        Gate taken;
        Gate done;
        Thread thread;
        ASSERT_TRUE(thread.run());
        // The refusal is also logged, which gives the first of the two entries expected below.
        EXPECT_FALSE(thread.run());
        thread.addTask(makeUnique<qvTasks::LambdaTask>([&taken] {
            taken.open();
            throw std::runtime_error("broken");
        }));
        // Waits until the worker has taken the first task. While it was still pending, the next
        // addTask would replace it and the exception would never be thrown.
        taken.wait();
        // The worker lives on: it takes the next task.
        thread.addTask(makeUnique<qvTasks::LambdaTask>([&done] { done.open(); }));
        done.wait();
    }
    qvTasks::LogManager::getInstance()->setReceiver(nullptr);
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].source, "Thread");
    EXPECT_EQ(logger.entries[0].message, "Thread already running.");
    EXPECT_EQ(logger.entries[1].source, "Thread");
    EXPECT_EQ(logger.entries[1].message, "Task stage ended with an exception: broken");
}

TEST(Thread, TakesATaskWhateverWayItWaitsForOne)
{
    // The worker spins, then naps, then sleeps: each pause leaves it in a later stage of its wait, and a
    // task added then must still reach it.
    Thread thread;
    ASSERT_TRUE(thread.run());
    for (const std::chrono::microseconds pause : {std::chrono::microseconds(0), std::chrono::microseconds(20),
                                                  std::chrono::microseconds(1000), std::chrono::microseconds(20000)})
    {
        std::this_thread::sleep_for(pause);
        // A fresh gate for each round, since one left open by the round before would let the wait
        // pass before the new task ran.
        Gate done;
        thread.addTask(makeUnique<qvTasks::LambdaTask>([&done] { done.open(); }));
        done.wait();
    }
}
