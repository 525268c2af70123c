#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/Task.h>

namespace qvTasks
{
    class Thread;

    namespace ThreadInternals
    {
        struct ThreadState;
        // For the pool inside this library: whether a task waits in the slot, not yet taken by the worker.
        bool hasPendingTask(const Thread& thread);
    }

    // One worker thread with a single slot for the next task. Neither copied nor assigned.
    class QV_TASKS_API Thread
    {
    public:
        Thread();
        Thread(const Thread&) = delete;
        Thread& operator=(const Thread&) = delete;
        // Stops the worker after the task it runs and joins it; a task still pending is deleted unrun.
        ~Thread();

        // Starts the worker, once per Thread. False, with a logged message, when the system refuses the
        // thread or the worker already runs.
        bool run();
        // Puts the task in the pending slot (a task still waiting there is deleted unrun) and wakes the
        // worker. May be called before run: the task is then the worker's first.
        void addTask(qvMemory::UniquePtr<Task> task);
        // True when the worker waits for work: nothing pending, nothing running.
        bool getCurrentlyWaiting() const;

    private:
        friend bool ThreadInternals::hasPendingTask(const Thread& thread);

        ThreadInternals::ThreadState* m_state;
    };
}
