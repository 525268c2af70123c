/*
 * Runs resource tasks on a two-thread scheduler and keeps a second, mutex-guarded pointer to the
 * worker, through which the static methods can reach it without creating it.
 */
#include <QuenvarGraphics/declarations/AsyncWorker.h>

#include <mutex>
#include <utility>

QV_DEFINE_SINGLETON(qvGraphics::AsyncWorker);

namespace qvGraphics
{
    namespace
    {
        // The worker that askIfExisting hands tasks to, read and changed under the mutex only.
        std::mutex s_sharedMutex;
        AsyncWorker* s_shared = nullptr;
    }

    AsyncWorker::AsyncWorker() : _scheduler(THREAD_COUNT)
    {
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        s_shared = this;
    }

    AsyncWorker::~AsyncWorker()
    {
        // This body runs before the scheduler member is destroyed, and the lock waits for a
        // hand-over in progress.
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        if (s_shared == this)
            s_shared = nullptr;
    }

    bool AsyncWorker::askIfExisting(qvMemory::UniquePtr<qvTasks::SchedulerTask> task)
    {
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        if (s_shared == nullptr)
            return false;
        // Queued with the lock still held; released earlier, the worker could go between the test
        // and this call.
        s_shared->_scheduler.addTask(std::move(task));
        return true;
    }

    bool AsyncWorker::exists()
    {
        std::lock_guard<std::mutex> lock(s_sharedMutex);
        return s_shared != nullptr;
    }

    void AsyncWorker::askForResourceWork(qvMemory::UniquePtr<qvTasks::SchedulerTask> task) { _scheduler.addTask(std::move(task)); }

    void AsyncWorker::finalizeWork() { _scheduler.tick(); }

    void AsyncWorker::waitForWork() { _scheduler.waitForAsyncWork(); }
}
