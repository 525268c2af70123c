#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/Scheduler.h>
#include <QuenvarTasks/SchedulerTask.h>

namespace qvGraphics
{
    class AsyncWorker;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::AsyncWorker);

namespace qvGraphics
{
    // The process-wide pool on which resource requests do their file and parsing work: two threads, made
    // with the worker. A task's completion runs only when the rendering thread calls finalizeWork, so
    // everything the completions touch stays on that thread. Requests may be queued from any thread once
    // the worker exists (the renderer makes it when it starts: the lazy creation takes no lock).
    //
    // At shut-down, kill() before the managers go: queued requests are dropped, running worker steps end,
    // and nothing completes any more.
    class QV_GRAPHICS_API AsyncWorker : public qvCommon::SingletonClass<AsyncWorker>
    {
        friend class qvCommon::SingletonClass<AsyncWorker>;

    public:
        static constexpr unsigned THREAD_COUNT = 2;

        // Ownership passes to the pool; a null task is ignored.
        void askForResourceWork(qvMemory::UniquePtr<qvTasks::SchedulerTask> task);
        // For work that may share the pool from any thread at any time, also while the worker is made or
        // killed: hands the task to the pool and returns true when the worker exists, else deletes it unrun.
        // The worker stops taking tasks this way, under the same lock, before its pool goes.
        static bool askIfExisting(qvMemory::UniquePtr<qvTasks::SchedulerTask> task);
        static bool exists();
        // Runs, on the calling thread, the completion of every task whose worker step has finished, in the
        // order those steps finished.
        void finalizeWork();
        // Blocks until every queued and running worker step has finished, completing nothing. For callers
        // that must see a request through at once (tests, a loading screen); not from a pool thread.
        void waitForWork();

    private:
        AsyncWorker();
        ~AsyncWorker() override;

        qvTasks::Scheduler _scheduler;
    };
}
