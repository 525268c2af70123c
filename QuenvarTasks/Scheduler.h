#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/SchedulerTask.h>
#include <QuenvarTasks/ThreadPool.h>

namespace qvTasks
{
    namespace SchedulerInternals
    {
        struct SchedulerState;
    }

    // Runs the asynchronous stage of its tasks on its own pool threads and their synchronous stage on the
    // thread that calls tick, in the order the asynchronous stages completed. addTask, resolveTask and tick
    // may run on different threads at once; the controlling calls follow the pool's rule. Neither copied
    // nor assigned.
    class QV_TASKS_API Scheduler
    {
    public:
        explicit Scheduler(unsigned count = 0);
        Scheduler(const Scheduler&) = delete;
        Scheduler& operator=(const Scheduler&) = delete;
        // Cancels the queued tasks, waits for the running ones, then deletes the finished ones without
        // their onSync.
        ~Scheduler();

        void addTask(qvMemory::UniquePtr<SchedulerTask> task);
        // Appends a task whose asynchronous stage is done to the finished list.
        void resolveTask(qvMemory::UniquePtr<SchedulerTask> task);
        // Runs onSync of every finished task, then deletes them.
        void tick();
        // Waits for the running and queued tasks, then ticks. False as the pool's flush.
        bool flush();
        // Waits for the running and queued tasks without completing them: their onSync waits for a tick.
        // False as the pool's flush.
        bool waitForAsyncWork();
        void cancelPendingTasks();
        bool resizeForThreadCount(unsigned count);
        unsigned getThreadCount() const;
        Thread* getThread(unsigned index) const;

    private:
        ThreadPool m_pool;
        SchedulerInternals::SchedulerState* m_state;
    };
}
