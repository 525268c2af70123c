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
    // The pool's first-in-first-out queue of tasks. Submitters append at the tail under a lock; workers take
    // from the head without one, each take one compare-exchange of the head's position, so that takers
    // meeting at the head retry a single step instead of queuing for a lock and its hand-back. Every task
    // has a position, counted from 0 for the queue's life: the head's is the count of tasks taken, the
    // tail's count that of tasks appended, which the empty test compares. Tasks are kept in chained blocks
    // of slots, empty until written. A block the head has left goes back to the tail for reuse and is never
    // returned to the system while the queue lives: a taker that read the head late may still look into it,
    // and finds there the next owner's position, so that its take fails and it retries. The queue thus keeps
    // as many blocks as its longest backlog needed, a block per 255 tasks.
    class QV_TASKS_API TaskQueue
    {
    public:
        TaskQueue();
        TaskQueue(const TaskQueue&) = delete;
        TaskQueue& operator=(const TaskQueue&) = delete;
        // Deletes the tasks still queued, unrun. No other thread may use the queue any more.
        ~TaskQueue();

        void pushBack(qvMemory::UniquePtr<Task> task);
        // Null when the queue is empty, or while the oldest task's append or the take before it is a few
        // steps from done.
        qvMemory::UniquePtr<Task> takeFront();
        // Every queued task, oldest first, leaving the queue empty. Tasks other threads take meanwhile are
        // theirs.
        std::vector<qvMemory::UniquePtr<Task>> takeAll();

        // Sequentially consistent: ordered with the pool's idle flags (see the pool's hand-over). An append
        // under way counts as a task: taking the tail lock is then the one fence an append needs for that
        // order, and the count is published with a plain release. The lock is read first: once it is seen
        // free, the count of the append that held it is seen too.
        bool empty() const { return !m_tailLock.isHeld() && m_pushed.load() == m_head.load(); }
        // A cheap look for threads waiting for work; a task it reports may be taken by another thread.
        bool mayHaveTask() const
        {
            return m_pushed.load(std::memory_order_acquire) != m_head.load(std::memory_order_relaxed);
        }

    private:
        static constexpr size_t kSlots = 255;
        struct Block
        {
            std::atomic<Task*> slots[kSlots];
            // The position of slots[0] while the block is in the queue.
            std::atomic<size_t> first{0};
            // The next block of the queue, or of the blocks left for reuse.
            std::atomic<Block*> next{nullptr};
        };

        Task* take();
        // By the taker of the block's last slot, which alone may move the head on.
        void leaveBlock(Block* block);
        // Under the tail lock.
        Block* newBlock(size_t first);

        // The head: the workers' side. The position alone on its line, which every take exchanges; the
        // block beside it changes once per block.
        alignas(64) std::atomic<size_t> m_head{0};
        alignas(64) std::atomic<Block*> m_headBlock;

        // The tail: the submitters' side.
        alignas(64) SpinLock m_tailLock;
        Block* m_tail;
        size_t m_tailSlot = 0;
        // Apart from the tail lock: threads watching for work read the count over and over, and the lock's
        // exchange would otherwise wait for their copies of its line to be dropped at every append.
        alignas(64) std::atomic<size_t> m_pushed{0};

        // Blocks left by the head, a stack pushed by takers and popped under the tail lock only: a steady
        // stream of tasks allocates none.
        alignas(64) std::atomic<Block*> m_spares{nullptr};
    };
}
