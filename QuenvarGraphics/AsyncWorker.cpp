/*
 * Passes resource tasks on to one scheduler built with THREAD_COUNT: tasks are moved in,
 * finalizeWork ticks it and waitForWork waits for its async work.
 */
#include <QuenvarGraphics/AsyncWorker.h>

#include <utility>

QV_DEFINE_SINGLETON(qvGraphics::AsyncWorker);

namespace qvGraphics
{
    AsyncWorker::AsyncWorker() : _scheduler(THREAD_COUNT) {}

    AsyncWorker::~AsyncWorker() = default;

    void AsyncWorker::askForResourceWork(qvMemory::UniquePtr<qvTasks::SchedulerTask> task) { _scheduler.addTask(std::move(task)); }

    void AsyncWorker::finalizeWork() { _scheduler.tick(); }

    void AsyncWorker::waitForWork() { _scheduler.waitForAsyncWork(); }
}
