#pragma once

#include <QuenvarTasks/TasksApi.h>

namespace qvTasks
{
    // One unit of work for a worker thread. Handed over as a UniquePtr; the runner deletes it right after
    // onAsyncWork, or unrun when it is cancelled or replaced. Exceptions are not to leave onAsyncWork.
    class QV_TASKS_API Task
    {
    public:
        Task() = default;
        Task(const Task&) = default;
        Task& operator=(const Task&) = default;
        virtual ~Task();

        virtual void onAsyncWork() = 0;
    };
}
