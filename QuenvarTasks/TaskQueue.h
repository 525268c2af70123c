#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/SpinLock.h>
#include <QuenvarTasks/Task.h>
#include <QuenvarTasks/TasksApi.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace qvTasks
{
    // The pool's first-in-first-out queue of tasks. Submitters append at the tail under one lock, workers
    // take from the head under another: the two ends meet only in the slot a task is written to, which the
    // head reads to find it, so a submitter and the workers draining behind it do not take turns at one
    // lock, and the submitter's own line stays with it. The two counts serve the empty test. Tasks are
    // kept in chained blocks of slots, empty until written; a block is freed once the head has left it.
    class QV_TASKS_API TaskQueue
    {
    public:
        TaskQueue();
        TaskQueue(const TaskQueue&) = delete;
        TaskQueue& operator=(const TaskQueue&) = delete;
        // Deletes the tasks still queued, unrun.
        ~TaskQueue();

        void pushBack(qvMemory::UniquePtr<Task> task);
        // Null when the queue is empty.
        qvMemory::UniquePtr<Task> takeFront();
        // Every queued task, oldest first, leaving the queue empty.
        std::vector<qvMemory::UniquePtr<Task>> takeAll();

        // Sequentially consistent: ordered with the pool's idle flags (see the pool's hand-over). An append
        // under way counts as a task: taking the tail lock is then the one fence an append needs for that
        // order, and the count is published with a plain release. The lock is read first: once it is seen
        // free, the count of the append that held it is seen too.
        bool empty() const { return !m_tailLock.isHeld() && m_pushed.load() == m_taken.load(); }
        // A cheap look for threads waiting for work; a task it reports may be taken by another thread.
        bool mayHaveTask() const
        {
            return m_pushed.load(std::memory_order_acquire) != m_taken.load(std::memory_order_relaxed);
        }

    private:
        static constexpr size_t kSlots = 255;
        struct Block
        {
            std::atomic<Task*> slots[kSlots];
            std::atomic<Block*> next{nullptr};
        };

        // Under the head lock: the oldest task, or null when its slot is not written yet.
        Task* popFront();
        Block* newBlock();
        void recycle(Block* block);

        // The head: the workers' side.
        alignas(64) SpinLock m_headLock;
        Block* m_head;
        size_t m_headSlot = 0;
        std::atomic<size_t> m_taken{0};

        // The tail: the submitters' side.
        alignas(64) SpinLock m_tailLock;
        Block* m_tail;
        size_t m_tailSlot = 0;
        // Apart from the tail lock: threads watching for work read the count over and over, and the lock's
        // exchange would otherwise wait for their copies of its line to be dropped at every append.
        alignas(64) std::atomic<size_t> m_pushed{0};

        // One block left by the head, kept for the tail's next: a steady stream of tasks allocates none.
        alignas(64) std::atomic<Block*> m_spare{nullptr};
    };
}
