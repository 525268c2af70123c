#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/TasksApi.h>

#include <cstddef>
#include <new>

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

        // How a worker runs the task, self owning it (the task itself): onAsyncWork, an exception out of it
        // logged under the runner's name; the runner then deletes what self still owns. A task with a stage
        // left to run elsewhere takes itself out of self here, so that no second task has to carry it
        // through the queue. Called by the runners of this library only.
        virtual void runOnWorker(qvMemory::UniquePtr<Task>& self, const char* runner);

        // Tasks are made and deleted at a high rate, mostly on different threads: their memory is recycled
        // per thread (see TaskMemory).
        static void* operator new(std::size_t size);
        static void operator delete(void* block, std::size_t size) noexcept;
        static void* operator new(std::size_t size, std::align_val_t alignment);
        static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept;
    };
}
