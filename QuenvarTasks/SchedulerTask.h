#pragma once

#include <QuenvarTasks/Task.h>

namespace qvTasks
{
    // A two-stage task: onAsyncWork on a worker thread, then onSync on the thread that ticks the scheduler,
    // strictly after onAsyncWork has returned. That thread's objects may be touched in onSync without locks.
    class QV_TASKS_API SchedulerTask : public Task
    {
    public:
        SchedulerTask() = default;
        SchedulerTask(const SchedulerTask&) = default;
        SchedulerTask& operator=(const SchedulerTask&) = default;
        ~SchedulerTask() override;

        virtual void onSync() = 0;
    };
}
