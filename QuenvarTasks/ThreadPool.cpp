#include <QuenvarTasks/ThreadPool.h>

#include <QuenvarTasks/StageGuard.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qvTasks
{
    namespace ThreadPoolInternals
    {
        // A slot of the pool. Whether its thread is idle is the pool's own record, kept under the pool
        // mutex: the wrapper's last look at the queue and its becoming idle are then one step for addTask,
        // and no two tasks are ever handed to one idle thread.
        struct Worker
        {
            qvMemory::UniquePtr<Thread> thread;
            bool idle = true;
            // Hand-overs of addTask to this thread under way outside the mutex (counted under it): the
            // controlling thread lets them land before it destroys the Thread. A count, not a flag: the
            // thread may run the first task and turn idle again before its hand-over has returned.
            std::atomic<unsigned> handing{0};
        };

        struct PoolState
        {
            std::vector<Worker*> workers;
            std::deque<qvMemory::UniquePtr<Task>> queue;
            // The queue's length, written under the mutex, read without it by wrappers about to go idle.
            std::atomic<size_t> queued{0};
            mutable std::mutex mutex;
        };

        constexpr unsigned kLooksBeforeIdle = 64;

        // Under the pool mutex.
        qvMemory::UniquePtr<Task> takeFront(PoolState& pool)
        {
            qvMemory::UniquePtr<Task> task = std::move(pool.queue.front());
            pool.queue.pop_front();
            pool.queued.store(pool.queue.size());
            return task;
        }

        // Runs its task on a pool thread, then the queued ones until the queue is empty.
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
                while (m_task)
                {
                    runStageGuarded([this] { m_task->onAsyncWork(); }, "ThreadPool");
                    m_task.reset();
                    // Submissions come in bursts: a short look at the queue before going idle lets this
                    // thread take the next task without the wake-up an idle thread needs.
                    for (unsigned look = 0; look < kLooksBeforeIdle && m_pool->queued.load() == 0; ++look)
                        std::this_thread::yield();
                    std::lock_guard<std::mutex> lock(m_pool->mutex);
                    if (m_pool->queue.empty())
                    {
                        m_worker->idle = true;
                        return;
                    }
                    m_task = takeFront(*m_pool);
                }
            }

        private:
            PoolState* m_pool;
            Worker* m_worker;
            qvMemory::UniquePtr<Task> m_task;
        };

        namespace
        {
            // Under the pool mutex.
            void handOver(PoolState& pool, Worker& worker, qvMemory::UniquePtr<Task> task)
            {
                worker.thread->addTask(qvMemory::makeUnique<ThreadPoolTask>(&pool, &worker, std::move(task)));
                worker.idle = false;
            }

            // Gives queued tasks to idle threads: after threads were added, nothing queued waits for them.
            void dispatchQueued(PoolState& pool)
            {
                std::lock_guard<std::mutex> lock(pool.mutex);
                for (Worker* worker : pool.workers)
                {
                    if (pool.queue.empty())
                        return;
                    if (!worker->idle)
                        continue;
                    handOver(pool, *worker, takeFront(pool));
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

            // Joins the worker's thread (which drains the queue first), then frees the slot. Without the
            // pool mutex: the draining wrapper takes it.
            void destroyWorker(Worker* worker)
            {
                retireThread(*worker, worker->thread);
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
        Worker* chosen = nullptr;
        Thread* target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            for (Worker* worker : m_state->workers)
            {
                if (worker->idle)
                {
                    chosen = worker;
                    break;
                }
            }
            if (chosen == nullptr)
            {
                m_state->queue.push_back(std::move(task));
                m_state->queued.store(m_state->queue.size());
                return;
            }
            // Marked busy here, so that no other task is handed to it; the hand-over itself (allocation
            // and wake-up) is done outside the lock, where it does not hold up the other threads.
            chosen->idle = false;
            chosen->handing.fetch_add(1);
            target = chosen->thread.get();
        }
        try
        {
            target->addTask(qvMemory::makeUnique<ThreadPoolInternals::ThreadPoolTask>(m_state, chosen,
                                                                                     std::move(task)));
        }
        catch (...)
        {
            {
                std::lock_guard<std::mutex> lock(m_state->mutex);
                chosen->idle = true;
            }
            chosen->handing.fetch_sub(1);
            throw;
        }
        chosen->handing.fetch_sub(1);
    }

    void ThreadPool::cancelPendingTasks()
    {
        std::deque<qvMemory::UniquePtr<Task>> cancelled;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            cancelled.swap(m_state->queue);
            m_state->queued.store(0);
        }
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
                std::lock_guard<std::mutex> lock(m_state->mutex);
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
                }
            }
            if (dropped != nullptr)
            {
                ThreadPoolInternals::destroyWorker(dropped);
                allStarted = false;
                continue;
            }
            // A hand-over decided before the swap still lands on the old thread, which then runs it.
            ThreadPoolInternals::retireThread(*swapped, old);
            ++index;
        }
        ThreadPoolInternals::dispatchQueued(*m_state);
        return allStarted;
    }

    bool ThreadPool::resizeForThreadCount(unsigned count)
    {
        std::vector<Worker*> dropped;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->workers.size() > count)
            {
                dropped.assign(m_state->workers.begin() + count, m_state->workers.end());
                m_state->workers.resize(count);
            }
        }
        for (Worker* worker : dropped)
            ThreadPoolInternals::destroyWorker(worker);

        bool allStarted = true;
        while (getThreadCount() < count)
        {
            qvMemory::UniquePtr<Thread> thread = ThreadPoolInternals::startThread();
            if (!thread)
            {
                allStarted = false;
                break;
            }
            Worker* worker = new Worker();
            worker->thread = std::move(thread);
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->workers.push_back(worker);
        }
        ThreadPoolInternals::dispatchQueued(*m_state);
        return allStarted;
    }

    unsigned ThreadPool::getThreadCount() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return static_cast<unsigned>(m_state->workers.size());
    }

    Thread* ThreadPool::getThread(unsigned index) const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (index >= m_state->workers.size())
            return nullptr;
        return m_state->workers[index]->thread.get();
    }
}
