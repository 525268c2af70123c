#pragma once

#include <QuenvarMemory/Sanitizers.h>
#include <QuenvarTasks/TasksApi.h>

#include <cstddef>

namespace qvTasks
{
    // Memory for tasks, which are made on one thread and deleted on another at a high rate. The system heap
    // serves such a stream badly: every block the worker frees goes back to the heap's shared lists, and the
    // submitter's next allocation fetches it from the worker's cache. Here each thread keeps the small
    // blocks it freed and hands them on in batches: a submitter takes a whole batch of blocks its workers
    // gave back at once, and fetches the next block while it fills the current one.
    namespace TaskMemory
    {
        // Blocks above this size come from the system heap.
        constexpr std::size_t kLargestSmallBlock = 256;

#if defined(QV_ADDRESS_SANITIZER)
        // The address sanitizer sees a recycled block as alive: tasks keep their own heap blocks there, so
        // that a task used after its deletion is still caught.
        constexpr bool kRecycles = false;
#else
        constexpr bool kRecycles = true;
#endif

        QV_TASKS_API void* allocate(std::size_t size);
        // size is the one given to allocate.
        QV_TASKS_API void release(void* block, std::size_t size) noexcept;
        // Hands the calling thread's cached blocks on to the other threads; the worker threads of this
        // library call it on their way out. A thread that ends without it leaves at most a few dozen blocks
        // of each size unused.
        QV_TASKS_API void releaseThreadCache() noexcept;
    }
}
