#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/Task.h>
#include <QuenvarTasks/Thread.h>

namespace qvTasks
{
    class TakerLimit;
    class ThreadPool;

    namespace ThreadPoolInternals
    {
        struct PoolState;
        // Whether the pool's busy threads all take from its queue, or one of them alone: for tests.
        QV_TASKS_API TakerLimit& takerLimit(ThreadPool& pool);
    }

    // A set of worker threads sharing one first-in-first-out queue. addTask may be called from any thread;
    // flush, resizeForThreadCount, cancelPendingTasks and destruction from one controlling thread, never
    // from a pool thread. Neither copied nor assigned.
    class QV_TASKS_API ThreadPool
    {
    public:
        explicit ThreadPool(unsigned count = 0);
        ThreadPool(const ThreadPool&) = delete;
        ThreadPool& operator=(const ThreadPool&) = delete;
        // Cancels the queue, then waits for the running tasks.
        ~ThreadPool();

        // Hands the task to the first idle thread, or queues it; a busy thread drains the queue, oldest
        // first, before it becomes idle. Every task runs exactly once unless cancelled while queued.
        void addTask(qvMemory::UniquePtr<Task> task);
        // Deletes every queued task unrun; tasks already handed to threads go on.
        void cancelPendingTasks();
        // Replaces every thread by a fresh one, waiting for the old one's work. False when a fresh thread
        // could not be started: that slot is then dropped.
        bool flush();
        // Drops the threads from count on (waiting for their work) or adds started ones; tasks queued while
        // no thread was idle are handed to the new threads. False when a thread could not be started.
        bool resizeForThreadCount(unsigned count);
        unsigned getThreadCount() const;
        // Null when index is not below the count. Valid until the next flush, a resize that drops the slot,
        // or the pool's destruction.
        Thread* getThread(unsigned index) const;

    private:
        friend TakerLimit& ThreadPoolInternals::takerLimit(ThreadPool& pool);

        ThreadPoolInternals::PoolState* m_state;
    };
}
