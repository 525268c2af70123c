#pragma once

#include <QuenvarTasks/Task.h>

namespace qvTasks
{
    class Scheduler;

    // A two-stage task: onAsyncWork on a worker thread, then onSync on the thread that ticks the scheduler,
    // strictly after onAsyncWork has returned. That thread's objects may be touched in onSync without locks.
    class QV_TASKS_API SchedulerTask : public Task
    {
    public:
        SchedulerTask() = default;
        // A copy belongs to no scheduler until it is added to one.
        SchedulerTask(const SchedulerTask& other) : Task(other) {}
        SchedulerTask& operator=(const SchedulerTask& other)
        {
            Task::operator=(other);
            return *this;
        }
        ~SchedulerTask() override;

        virtual void onSync() = 0;

        // The asynchronous stage, then the hand-back to the scheduler the task was added to, which takes it
        // out of self. Run by a pool without a scheduler, the task is deleted as any other.
        void runOnWorker(qvMemory::UniquePtr<Task>& self, const char* runner) override;

    private:
        friend class Scheduler;

        Scheduler* m_scheduler = nullptr;
    };
}
