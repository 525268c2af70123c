#include <QuenvarTasks/ThreadPool.h>

#include <QuenvarTasks/Backoff.h>
#include <QuenvarTasks/SpinLock.h>
#include <QuenvarTasks/TakerLimit.h>
#include <QuenvarTasks/TaskQueue.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace qvTasks
{
    namespace ThreadPoolInternals
    {
        // A slot of the pool. Its idle flag is the hand-over protocol between addTask and the thread's
        // wrapper: only the one that turns it from idle to busy (addTask, claiming the thread) or back
        // (the wrapper, revoking its own idleness) acts on it, so no two tasks are ever handed to one idle
        // thread. Sequentially consistent throughout: the wrapper sets it before its last look at the
        // queue, addTask queues before it looks at the flags, so at least one of them sees the other.
        struct alignas(64) Worker
        {
            explicit Worker(TaskQueue& queue) : taker(queue) {}

            qvMemory::UniquePtr<Thread> thread;
            std::atomic<bool> idle{true};
            // Hand-overs of addTask to this thread under way outside the pool mutex (counted under it): the
            // controlling thread lets them land before it destroys the Thread. A count, not a flag: the
            // thread may run the first task and turn idle again before its hand-over has returned.
            std::atomic<unsigned> handing{0};
            // The thread's hazard slot in the queue. Only the one that holds the thread busy takes with it (its
            // wrapper, or the hand-over that claimed it), and the idle flag orders one holder's takes before
            // the next one's.
            TaskQueue::Taker taker;
        };

        struct PoolState
        {
            // Guards the slots and serialises the hand-over decisions of addTask, of a watching thread waking
            // another (wakeIdleForQueue) and of the controlling calls, each held for a few steps. Running
            // tasks meet the submitters only at the queue, the idle flags and the watcher count.
            alignas(64) mutable SpinLock mutex;
            std::vector<Worker*> workers;
            TaskQueue queue;
            // Threads watching the queue before they go idle (see awaitQueued). While one watches, a
            // submitter queues instead of waking a sleeping thread: the watcher takes the task without a
            // system call. Counted per watch, so that a watcher running a long task does not hold back the
            // hand-over of the next one to an idle thread. On a line of its own, read by the submitters only
            // once some thread is idle: a thread that keeps finding work watches between two tasks, and its
            // count's changes would otherwise take the idle count's line from the submitter at every task.
            alignas(64) std::atomic<unsigned> spinning{0};
            // Idle flags set, give or take the moment between a flag and its count: a count of 0 read after
            // queuing tells a submitter that every idle thread still has its last look ahead, so that it
            // leaves the pool mutex and the flags alone while the threads are busy. Each thread counts
            // itself before its look; every decrement is a claim or a revocation, each followed by a look.
            alignas(64) std::atomic<unsigned> idleCount{0};
            // The number of slots, written under the mutex, read by the threads without it.
            std::atomic<unsigned> threadCount{0};
            // Whether the busy threads all take, or one alone (see standBackWhileOthersTake).
            TakerLimit takers;
            // Busy threads standing back from the queue, on a line of their own: the submitters read the
            // line of the counts above at every task.
            alignas(64) std::atomic<unsigned> standingBack{0};
        };

        // Under the pool mutex, after the slots changed.
        void countThreads(PoolState& pool)
        {
            pool.threadCount.store(static_cast<unsigned>(pool.workers.size()), std::memory_order_relaxed);
        }

        // The idle flag's two transitions, each with the count.
        void becomeIdle(PoolState& pool, Worker& worker)
        {
            worker.idle.store(true);
            pool.idleCount.fetch_add(1);
        }

        // One thread at least is idle and none watches the queue: only then may a task need handing to a thread.
        // Either read alone tells that no hand-over is needed (see addTask), so the watcher count, which changes
        // around every task a watching thread finds, is read only while some thread is idle.
        bool mayNeedHandOver(const PoolState& pool) { return pool.idleCount.load() != 0 && pool.spinning.load() == 0; }

        // One compare-exchange: true for the one caller that turned the thread from idle to busy.
        bool leaveIdle(PoolState& pool, Worker& worker)
        {
            bool idle = true;
            if (!worker.idle.compare_exchange_strong(idle, false))
                return false;
            pool.idleCount.fetch_sub(1);
            return true;
        }

        // Why every queued task runs exactly once. A take moves the queue's head by one compare-exchange, so a
        // task is taken once; a thread is claimed from idle to busy by one compare-exchange, so it gets one
        // wrapper per idle spell. What remains is that no task stays queued with every thread idle. A thread
        // turns idle only in stayBusy: idle flag set and counted, then a look at the queue. A submitter
        // queues (taking the tail lock, which the look counts as a task while it is held), then reads the
        // idle count, the watcher count and, under the pool mutex, the idle flags (all sequentially
        // consistent). If it reads a watcher, that watcher's count drops later, before it can reach
        // stayBusy, and its look there sees the task. If it reads an idle count of 0, every thread idle at
        // that moment is matched by a decrement still to be followed by a look: a thread counted later, a
        // claimed one whose wrapper starts with the queue, or a revoking one that stays busy. If it reads no
        // idle flag, every thread sets its flag later and its look sees the task. If it reads an idle flag
        // and no watcher, it claims an idle thread, whose wrapper starts with the queue.

        // Submissions come in bursts: a short watch of the queue before going idle lets a thread take the
        // next task without the wake-up an idle thread needs. At most kMaxSpinning threads watch at once,
        // so that on a busy machine the pool takes little time from the threads running beside it; the
        // others go idle at once. The watch looks at the queue only every few hundred nanoseconds: the
        // submitter fills several slots between two looks instead of losing its cache lines at each task.
        constexpr unsigned kMaxSpinning = 2;
        constexpr auto kSpinTime = std::chrono::microseconds(40);
        constexpr unsigned kPausesPerLook = 16;
        constexpr unsigned kLooksPerYield = 8;

        bool startSpinning(PoolState& pool)
        {
            unsigned spinning = pool.spinning.load(std::memory_order_relaxed);
            do
            {
                if (spinning >= kMaxSpinning)
                    return false;
            } while (!pool.spinning.compare_exchange_weak(spinning, spinning + 1));
            return true;
        }

        // A thread found this way has stopped watching by the time it runs the task; a task it leaves in the
        // queue wakes an idle thread in the caller (see ThreadPoolTask).
        qvMemory::UniquePtr<Task> awaitQueued(PoolState& pool, Worker& worker)
        {
            if (!startSpinning(pool))
                return nullptr;
            const auto end = std::chrono::steady_clock::now() + kSpinTime;
            qvMemory::UniquePtr<Task> task;
            unsigned looks = 0;
            do
            {
                for (unsigned i = 0; i < kPausesPerLook; ++i)
                    QV_TASKS_CPU_RELAX();
                if (pool.queue.mayHaveTask())
                    task = pool.queue.takeFront(worker.taker);
                // On a machine with more threads to run than cores, the submitter the watch waits for may be
                // waiting for this very core.
                else if (++looks % kLooksPerYield == 0)
                    std::this_thread::yield();
            } while (!task && std::chrono::steady_clock::now() < end);
            // Sequentially consistent, before the thread's last look at the queue in stayBusy: a submitter
            // that read the count as not 0 after queuing is sure of that look (see addTask).
            pool.spinning.fetch_sub(1);
            return task;
        }

        namespace
        {
            void wakeIdleForQueue(PoolState& pool);
        }

        // While the pool runs with one taker, the busy threads beyond the first stand back after their task:
        // they stay busy and take nothing, reading no line that others write often but the head's count,
        // every few microseconds. One comes back as soon as the pool runs with every taker again, or when the
        // queue stands still for two looks: the taker left may be running a long task, or be descheduled, or
        // the queue be empty, and the threads standing back are then the pool's takers again. The last busy
        // thread never stands back.
        constexpr auto kStandBackLook = std::chrono::microseconds(10);
        constexpr unsigned kStillLooks = 2;
        constexpr unsigned kPausesPerClockLook = 16;

        bool startStandingBack(PoolState& pool, size_t stoodStillIn)
        {
            if (!pool.takers.oneTaker() || pool.takers.spanEnd() == stoodStillIn)
                return false;
            const unsigned threads = pool.threadCount.load(std::memory_order_relaxed);
            const unsigned idle = pool.idleCount.load(std::memory_order_relaxed);
            const unsigned busy = threads > idle ? threads - idle : 0;
            unsigned standing = pool.standingBack.load(std::memory_order_relaxed);
            do
            {
                if (standing + 1 >= busy)
                    return false;
            } while (!pool.standingBack.compare_exchange_weak(standing, standing + 1, std::memory_order_relaxed));
            return true;
        }

        // Remembers in stoodStillIn the span in which the queue stood still without the thread: it takes on
        // until the next, instead of standing back after every task while the taker left is held up.
        void standBackWhileOthersTake(PoolState& pool, size_t& stoodStillIn)
        {
            if (!startStandingBack(pool, stoodStillIn))
                return;
            size_t seen = pool.queue.headPosition();
            unsigned still = 0;
            while (pool.takers.oneTaker())
            {
                const auto end = std::chrono::steady_clock::now() + kStandBackLook;
                do
                {
                    for (unsigned i = 0; i < kPausesPerClockLook; ++i)
                        QV_TASKS_CPU_RELAX();
                } while (std::chrono::steady_clock::now() < end);
                // Under load the core goes to the threads beside the pool meanwhile.
                std::this_thread::yield();
                const size_t now = pool.queue.headPosition();
                if (now != seen)
                {
                    seen = now;
                    still = 0;
                }
                else if (++still >= kStillLooks)
                {
                    stoodStillIn = pool.takers.spanEnd();
                    break;
                }
            }
            pool.standingBack.fetch_sub(1, std::memory_order_relaxed);
        }

        // Runs its task on a pool thread, then the queued ones until the queue is empty. Handed over
        // without a task, it starts with the queue.
        class ThreadPoolTask : public Task
        {
        public:
            ThreadPoolTask(PoolState* pool, Worker* worker, qvMemory::UniquePtr<Task> task)
            : m_pool(pool)
            , m_worker(worker)
            , m_task(std::move(task))
            {
            }

            void onAsyncWork() override
            {
                if (!m_task)
                    m_task = m_pool->queue.takeFront(m_worker->taker);
                Backoff backoff;
                for (;;)
                {
                    while (m_task)
                    {
                        m_task->runOnWorker(m_task, "ThreadPool");
                        m_task.reset();
                        standBackWhileOthersTake(*m_pool, m_stoodStillIn);
                        m_task = m_pool->queue.takeFront(m_worker->taker);
                        if (m_task)
                            m_pool->takers.onTake(m_worker->taker.lastPosition());
                        else
                        {
                            m_task = awaitQueued(*m_pool, *m_worker);
                            // Found by watching: the tasks queued behind it were meant for the idle threads.
                            if (m_task)
                                wakeIdleForQueue(*m_pool);
                        }
                    }
                    if (!stayBusy())
                        return;
                    m_task = m_pool->queue.takeFront(m_worker->taker);
                    // The queue looked busy with an append under way or a take not yet seen: the submitter
                    // or the taker finishes in a few steps, unless the system has just descheduled it.
                    if (!m_task && !backoff.pause())
                        std::this_thread::yield();
                }
            }

        private:
            // The last look at the queue, made one step with becoming idle: idle first, then the look. A
            // task queued meanwhile is seen here, or its submitter sees this thread idle and claims it.
            bool stayBusy()
            {
                becomeIdle(*m_pool, *m_worker);
                if (m_pool->queue.empty())
                    return false;
                // Fails when a submitter has claimed the thread: its hand-over takes the queue from here.
                return leaveIdle(*m_pool, *m_worker);
            }

            PoolState* m_pool;
            Worker* m_worker;
            qvMemory::UniquePtr<Task> m_task;
            size_t m_stoodStillIn = 0;
        };

        namespace
        {
            // Under the pool mutex: the first idle thread in slot order, now marked busy, or null.
            Worker* claimIdle(PoolState& pool)
            {
                for (Worker* worker : pool.workers)
                    if (worker->idle.load() && leaveIdle(pool, *worker))
                        return worker;
                return nullptr;
            }

            // Under the pool mutex: whether some thread is idle. Looked at first: while every thread is busy,
            // the submitter reads nothing the workers write per task.
            bool anyIdle(const PoolState& pool)
            {
                for (const Worker* worker : pool.workers)
                    if (worker->idle.load())
                        return true;
                return false;
            }

            // Under the pool mutex: an idle thread for a task when nothing is queued that would have to run
            // first and no watching thread would take it sooner.
            Worker* claimIdleBefore(PoolState& pool)
            {
                if (!anyIdle(pool) || pool.spinning.load() != 0 || !pool.queue.empty())
                    return nullptr;
                return claimIdle(pool);
            }

            // Under the pool mutex, after queuing a task: the other half of the wrappers' last look. A thread
            // that turned idle while the task was queued is claimed to take the queue. Not while a thread
            // watches: its count drops before its own last look, which is then sure to see the task.
            Worker* claimIdleAfterQueuing(PoolState& pool)
            {
                if (!anyIdle(pool) || pool.spinning.load() != 0)
                    return nullptr;
                return claimIdle(pool);
            }

            // Gives a claimed thread its wrapper; the thread is idle again when the wrapper cannot be made.
            void handOver(PoolState& pool, Worker& worker, Thread& target, qvMemory::UniquePtr<Task> task)
            {
                try
                {
                    target.addTask(qvMemory::makeUnique<ThreadPoolTask>(&pool, &worker, std::move(task)));
                }
                catch (...)
                {
                    becomeIdle(pool, worker);
                    worker.handing.fetch_sub(1);
                    throw;
                }
                worker.handing.fetch_sub(1);
            }

            // A watching thread that found a task while more are queued behind it and no other thread
            // watches wakes one idle thread for them, which wakes the next the same way: a burst spreads over
            // the threads it needs without a system call in the submitter. Skipped while a submitter holds the
            // pool mutex: it is about to decide on a wake-up itself, and a running thread does not wait for
            // it. A wrapper that cannot be made leaves the queue to the threads already busy.
            void wakeIdleForQueue(PoolState& pool)
            {
                if (pool.idleCount.load() == 0 || pool.queue.empty() || pool.spinning.load() != 0)
                    return;
                std::unique_lock<SpinLock> lock(pool.mutex, std::try_to_lock);
                if (!lock.owns_lock())
                    return;
                Worker* chosen = claimIdle(pool);
                if (chosen == nullptr)
                    return;
                chosen->handing.fetch_add(1);
                Thread& target = *chosen->thread;
                lock.unlock();
                try
                {
                    handOver(pool, *chosen, target, nullptr);
                }
                catch (const std::bad_alloc&)
                {
                }
            }

            // Under the pool mutex. Gives queued tasks to idle threads: after threads were added, nothing
            // queued waits for them.
            void dispatchQueued(PoolState& pool)
            {
                while (!pool.queue.empty())
                {
                    Worker* worker = claimIdle(pool);
                    if (worker == nullptr)
                        return;
                    worker->handing.fetch_add(1);
                    // The thread is claimed and its wrapper not made yet: its hazard slot is free to use here.
                    handOver(pool, *worker, *worker->thread, pool.queue.takeFront(worker->taker));
                }
            }

            // Destroys a thread taken out of its slot. Hand-overs decided before it left the slot land first,
            // and their task is taken by the worker before the stop: a stopping worker that has just
            // finished a task would otherwise end without it, and the task would be lost.
            void retireThread(Worker& worker, qvMemory::UniquePtr<Thread>& thread)
            {
                while (worker.handing.load() != 0 || ThreadInternals::hasPendingTask(*thread))
                    std::this_thread::yield();
                thread.reset();
            }

            // Joins the worker's thread (which drains the queue first), then frees the slot, out of the idle
            // count. Without the pool mutex: addTask may be waiting for it while the draining thread goes on.
            void destroyWorker(PoolState& pool, Worker* worker)
            {
                retireThread(*worker, worker->thread);
                if (worker->idle.load())
                    pool.idleCount.fetch_sub(1);
                delete worker;
            }

            qvMemory::UniquePtr<Thread> startThread()
            {
                qvMemory::UniquePtr<Thread> thread = qvMemory::makeUnique<Thread>();
                if (!thread->run())
                    return nullptr;
                return thread;
            }
        }
    }

    using ThreadPoolInternals::PoolState;
    using ThreadPoolInternals::Worker;

    TakerLimit& ThreadPoolInternals::takerLimit(ThreadPool& pool) { return pool.m_state->takers; }

    ThreadPool::ThreadPool(unsigned count) : m_state(new PoolState())
    {
        if (count != 0)
            resizeForThreadCount(count);
    }

    ThreadPool::~ThreadPool()
    {
        cancelPendingTasks();
        resizeForThreadCount(0);
        // Running tasks may have queued more work once the last thread was gone.
        cancelPendingTasks();
        delete m_state;
    }

    void ThreadPool::addTask(qvMemory::UniquePtr<Task> task)
    {
        if (!task)
            return;
        // While a thread watches the queue or none is idle, queuing is all (see claimIdleAfterQueuing), and
        // the submitter leaves the pool mutex alone: its line would otherwise travel from the threads at
        // every task.
        std::unique_lock<SpinLock> lock(m_state->mutex, std::defer_lock);
        Worker* chosen = nullptr;
        if (ThreadPoolInternals::mayNeedHandOver(*m_state))
        {
            lock.lock();
            // An idle thread takes the task itself only while nothing is queued before it.
            chosen = ThreadPoolInternals::claimIdleBefore(*m_state);
        }
        if (chosen == nullptr)
        {
            m_state->queue.pushBack(std::move(task));
            if (!ThreadPoolInternals::mayNeedHandOver(*m_state))
                return;
            if (!lock.owns_lock())
                lock.lock();
            chosen = ThreadPoolInternals::claimIdleAfterQueuing(*m_state);
            if (chosen == nullptr)
                return;
        }
        // The hand-over itself (allocation and wake-up) is done outside the lock, where it does not hold up
        // the other submitters.
        chosen->handing.fetch_add(1);
        Thread& target = *chosen->thread;
        lock.unlock();
        ThreadPoolInternals::handOver(*m_state, *chosen, target, std::move(task));
    }

    void ThreadPool::cancelPendingTasks()
    {
        std::vector<qvMemory::UniquePtr<Task>> cancelled = m_state->queue.takeAll();
        // Newest first, outside the lock: a task's destructor may add work to this pool.
        while (!cancelled.empty())
            cancelled.pop_back();
    }

    bool ThreadPool::flush()
    {
        bool allStarted = true;
        for (unsigned index = 0; index < getThreadCount();)
        {
            qvMemory::UniquePtr<Thread> fresh = ThreadPoolInternals::startThread();
            qvMemory::UniquePtr<Thread> old;
            Worker* dropped = nullptr;
            Worker* swapped = nullptr;
            {
                std::lock_guard<SpinLock> lock(m_state->mutex);
                Worker* worker = m_state->workers[index];
                if (fresh)
                {
                    // The slot stays busy until the old thread has drained the queue, so the fresh thread
                    // gets nothing before.
                    old = std::move(worker->thread);
                    worker->thread = std::move(fresh);
                    swapped = worker;
                }
                else
                {
                    dropped = worker;
                    m_state->workers.erase(m_state->workers.begin() + index);
                    ThreadPoolInternals::countThreads(*m_state);
                }
            }
            if (dropped != nullptr)
            {
                ThreadPoolInternals::destroyWorker(*m_state, dropped);
                allStarted = false;
                continue;
            }
            // A hand-over decided before the swap still lands on the old thread, which then runs it.
            ThreadPoolInternals::retireThread(*swapped, old);
            ++index;
        }
        {
            std::lock_guard<SpinLock> lock(m_state->mutex);
            ThreadPoolInternals::dispatchQueued(*m_state);
        }
        return allStarted;
    }

    bool ThreadPool::resizeForThreadCount(unsigned count)
    {
        std::vector<Worker*> dropped;
        {
            std::lock_guard<SpinLock> lock(m_state->mutex);
            if (m_state->workers.size() > count)
            {
                dropped.assign(m_state->workers.begin() + count, m_state->workers.end());
                m_state->workers.resize(count);
                ThreadPoolInternals::countThreads(*m_state);
            }
        }
        for (Worker* worker : dropped)
            ThreadPoolInternals::destroyWorker(*m_state, worker);

        bool allStarted = true;
        while (getThreadCount() < count)
        {
            qvMemory::UniquePtr<Thread> thread = ThreadPoolInternals::startThread();
            if (!thread)
            {
                allStarted = false;
                break;
            }
            Worker* worker = new Worker(m_state->queue);
            worker->thread = std::move(thread);
            std::lock_guard<SpinLock> lock(m_state->mutex);
            m_state->workers.push_back(worker);
            ThreadPoolInternals::countThreads(*m_state);
            m_state->idleCount.fetch_add(1);
        }
        {
            std::lock_guard<SpinLock> lock(m_state->mutex);
            ThreadPoolInternals::dispatchQueued(*m_state);
        }
        return allStarted;
    }

    unsigned ThreadPool::getThreadCount() const
    {
        std::lock_guard<SpinLock> lock(m_state->mutex);
        return static_cast<unsigned>(m_state->workers.size());
    }

    Thread* ThreadPool::getThread(unsigned index) const
    {
        std::lock_guard<SpinLock> lock(m_state->mutex);
        if (index >= m_state->workers.size())
            return nullptr;
        return m_state->workers[index]->thread.get();
    }
}
