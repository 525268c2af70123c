/*
 * Runs tasks one at a time on a single worker thread fed through a one-place slot, not a queue.
 * addTask fills the slot and wakes the worker, which moves the task out under the mutex and runs
 * it unlocked. The owner and the worker share a heap-allocated state, so that a worker destroying
 * its own Thread can still finish its loop. Destruction sets stop, wakes the worker and otherwise
 * joins it.
 */
#include <QuenvarTasks/Thread.h>

#include <QuenvarTasks/LogManager.h>
#include <QuenvarTasks/TaskMemory.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qvTasks
{
    namespace ThreadInternals
    {
        struct ThreadState
        {
            std::thread thread;
            std::mutex mutex;
            std::condition_variable condition;
            qvMemory::UniquePtr<Task> pending;
            // These starting values make a Thread that was never run report itself as waiting.
            std::atomic<bool> waiting{true};
            std::atomic<bool> processing{false};
            std::atomic<bool> stop{false};
        };

        namespace
        {
            void log(const std::string& message)
            {
                LogManager::getInstance()->log(qvMemory::StringView(message.data(), message.size()), "Thread");
            }

            void workerLoop(ThreadState& state)
            {
                for (;;)
                {
                    std::unique_lock<std::mutex> lock(state.mutex);
                    if (!state.pending)
                    {
                        state.waiting.exchange(true);
                        state.processing.exchange(false);
                        state.condition.wait(lock, [&state] { return state.stop.load() || state.pending; });
                    }
                    state.waiting.exchange(false);
                    state.processing.exchange(true);
                    // The wait ends without a task only on stop; a task already in the slot is
                    // still run first.
                    if (!state.pending)
                        return;
                    qvMemory::UniquePtr<Task> task = std::move(state.pending);
                    // Unlocked for the run, so that the task itself can call addTask on this
                    // thread.
                    lock.unlock();

                    task->runOnWorker(task, "Thread");
                    task.reset();
                    // Stop wins over a waiting task: with A running and B in the slot, B is never
                    // run.
                    if (state.stop.load())
                        return;
                }
            }
        }
    }

    using ThreadInternals::ThreadState;

    bool ThreadInternals::hasPendingTask(const Thread& thread)
    {
        std::lock_guard<std::mutex> lock(thread.m_state->mutex);
        return static_cast<bool>(thread.m_state->pending);
    }

    Thread::Thread() : m_state(new ThreadState()) {}

    Thread::~Thread()
    {
        if (m_state->thread.joinable())
        {
            {
                // Set under the mutex: a worker about to wait cannot miss it.
                std::lock_guard<std::mutex> lock(m_state->mutex);
                m_state->stop.exchange(true);
            }
            m_state->condition.notify_all();
            if (m_state->thread.get_id() == std::this_thread::get_id())
            {
                // A worker cannot join itself: it is let go with its state, which it still reads on its way
                // out after the running task.
                ThreadInternals::log("Thread destroyed by its own worker; the worker is detached.");
                m_state->thread.detach();
                return;
            }
            m_state->thread.join();
        }
        delete m_state;
    }

    bool Thread::run()
    {
        // The worker stays joinable until the destructor, so run succeeds at most once.
        if (m_state->thread.joinable())
        {
            ThreadInternals::log("Thread already running.");
            return false;
        }
        try
        {
            // The worker captures the state, not this, which it may outlive once detached.
            ThreadState* state = m_state;
            m_state->thread = std::thread([state] {
                ThreadInternals::workerLoop(*state);
                // Called after the loop, when the last task's memory is already back in this
                // thread's cache.
                TaskMemory::releaseThreadCache();
            });
        }
        catch (const std::exception& exception)
        {
            ThreadInternals::log(std::string("Could not start the thread: ") + exception.what());
            return false;
        }
        return true;
    }

    // The newest task wins: with A running and B waiting, adding C deletes B unrun and C runs
    // next.
    void Thread::addTask(qvMemory::UniquePtr<Task> task)
    {
        qvMemory::UniquePtr<Task> replaced;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            replaced = std::move(m_state->pending);
            m_state->pending = std::move(task);
        }
        m_state->condition.notify_one();
        // Deleted outside the lock: a task's destructor may itself hand work to this thread.
    }

    bool Thread::getCurrentlyWaiting() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The slot is checked too, since waiting stays true between addTask and the worker's
        // waking.
        return m_state->waiting.load() && !m_state->pending && !m_state->processing.load();
    }
}
