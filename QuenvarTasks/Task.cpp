/*
 * Gives tasks their default run on a worker, with the one stage guarded against exceptions, and
 * their own allocation through TaskMemory.
 */
#include <QuenvarTasks/Task.h>

#include <QuenvarTasks/StageGuard.h>
#include <QuenvarTasks/TaskMemory.h>

namespace qvTasks
{
    Task::~Task() = default;

    // The owning pointer is left untouched, so the caller still owns the task afterwards;
    // SchedulerTask's override releases it instead.
    void Task::runOnWorker(qvMemory::UniquePtr<Task>&, const char* runner)
    {
        runStageGuarded([this] { onAsyncWork(); }, runner);
    }

    void* Task::operator new(std::size_t size) { return TaskMemory::allocate(size); }

    // The size matches the one allocated even when deleting through a Task pointer, because the
    // virtual destructor supplies the dynamic type's size.
    void Task::operator delete(void* block, std::size_t size) noexcept { TaskMemory::release(block, size); }

    // Over-aligned tasks are rare: they keep the system heap's aligned blocks.
    void* Task::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

    void Task::operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
    {
        ::operator delete(block, alignment);
    }
}
