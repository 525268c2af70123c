#include <QuenvarTasks/Scheduler.h>

#include <QuenvarTasks/FinishedList.h>
#include <QuenvarTasks/Prefetch.h>
#include <QuenvarTasks/StageGuard.h>

#include <cstddef>
#include <utility>

namespace qvTasks
{
    namespace SchedulerInternals
    {
        struct SchedulerState
        {
            FinishedList finished;
        };
    }

    using SchedulerInternals::SchedulerState;

    Scheduler::Scheduler(unsigned count) : m_state(new SchedulerState())
    {
        if (count != 0)
            m_pool.resizeForThreadCount(count);
    }

    Scheduler::~Scheduler()
    {
        // The pool's threads end first: running tasks still reach the finished list, which is then dropped.
        m_pool.cancelPendingTasks();
        m_pool.resizeForThreadCount(0);
        m_pool.cancelPendingTasks();
        delete m_state;
    }

    void Scheduler::addTask(qvMemory::UniquePtr<SchedulerTask> task)
    {
        if (!task)
            return;
        // The task runs in the pool as it is and hands itself back once its asynchronous stage is done.
        task->m_scheduler = this;
        m_pool.addTask(std::move(task));
    }

    void Scheduler::resolveTask(qvMemory::UniquePtr<SchedulerTask> task)
    {
        if (!task)
            return;
        m_state->finished.append(std::move(task));
    }

    void Scheduler::tick()
    {
        FinishedList::Taken taken = m_state->finished.takeAll();
        // A task's asynchronous stage read it on a pool thread, which keeps a shared copy of its first line:
        // the deletion's first store would wait for that copy to be dropped. Asked for a few tasks ahead,
        // the lines are writable by the time the deletions come.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < taken.size(); ++i)
        {
            if (i + kAhead < taken.size())
                prefetchForWrite(taken[i + kAhead].get());
            runStageGuarded([&taken, i] { taken[i]->onSync(); }, "Scheduler");
        }
        for (qvMemory::UniquePtr<SchedulerTask>& task : taken)
            task.reset();
        taken.clear();
        m_state->finished.recycle(std::move(taken));
    }

    bool Scheduler::flush()
    {
        const bool allStarted = waitForAsyncWork();
        tick();
        return allStarted;
    }

    // A task resolves itself inside its pool task, so once the pool is flushed every one is in the list.
    bool Scheduler::waitForAsyncWork() { return m_pool.flush(); }

    void Scheduler::cancelPendingTasks() { m_pool.cancelPendingTasks(); }

    bool Scheduler::resizeForThreadCount(unsigned count) { return m_pool.resizeForThreadCount(count); }

    unsigned Scheduler::getThreadCount() const { return m_pool.getThreadCount(); }

    Thread* Scheduler::getThread(unsigned index) const { return m_pool.getThread(index); }
}
