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
    // of slots, empty until written. A taker that read the head late may still look into a block the head
    // has left, so each taker names the block it reads in a hazard slot of its own: a block the head has
    // left is freed, or kept for the tail's next, only once no slot names it.
    class QV_TASKS_API TaskQueue
    {
        struct Block;
        struct HazardTable;

    public:
        // A thread's right to take, holding one of the queue's hazard slots for as long as it lives. Used by
        // one thread at a time; passed on between threads only with an order between their uses (the pool
        // keeps one per worker, whose idle flag orders its wrappers).
        class QV_TASKS_API Taker
        {
        public:
            explicit Taker(TaskQueue& queue);
            Taker(const Taker&) = delete;
            Taker& operator=(const Taker&) = delete;
            ~Taker();

            // The position of the last task this taker took.
            size_t lastPosition() const { return m_lastPosition; }

        private:
            friend TaskQueue;
            std::atomic<bool>* m_claim;
            std::atomic<Block*>* m_hazard;
            // What the slot names, read without touching the slot's line.
            Block* m_named = nullptr;
            size_t m_lastPosition = 0;
        };

        TaskQueue();
        TaskQueue(const TaskQueue&) = delete;
        TaskQueue& operator=(const TaskQueue&) = delete;
        // Deletes the tasks still queued, unrun. No other thread may use the queue any more.
        ~TaskQueue();

        void pushBack(qvMemory::UniquePtr<Task> task);
        // Null when the queue is empty, or while the oldest task's append or the take before it is a few
        // steps from done.
        qvMemory::UniquePtr<Task> takeFront(Taker& taker);
        // The same for a thread without a taker of its own: it holds a hazard slot for the call.
        qvMemory::UniquePtr<Task> takeFront();
        // Every queued task, oldest first, leaving the queue empty. Tasks other threads take meanwhile are
        // theirs.
        std::vector<qvMemory::UniquePtr<Task>> takeAll();

        // Sequentially consistent: ordered with the pool's idle flags (see the pool's hand-over). An append
        // under way counts as a task: taking the tail lock is then the one fence an append needs for that
        // order, and the count is published with a plain release. The lock is read first: once it is seen
        // free, the count of the append that held it is seen too. A take seen late makes the queue look
        // busy a moment longer, never empty too soon.
        bool empty() const { return !m_tailLock.isHeld() && m_pushed.load() == m_head.load(); }
        // The count of tasks taken so far, which only grows: a thread that watches it sees whether the queue moves.
        size_t headPosition() const { return m_head.load(std::memory_order_relaxed); }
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
            // The next block of the queue, linked by the tail before it writes this block's last slot.
            std::atomic<Block*> next{nullptr};
            // The position of slots[0], set before the block is linked and kept while a hazard slot names it.
            size_t first = 0;
            // The next of the retired blocks (those a hazard slot still named at the last look) or of the
            // spares, under the retire lock.
            Block* retiredNext = nullptr;
        };

        // Hazard slots, claimed by takers for their life. A table of a few cache lines, scanned once per
        // block the head leaves; a further table is chained when every slot is claimed.
        static constexpr size_t kHazards = 16;
        struct HazardTable
        {
            std::atomic<Block*> named[kHazards] = {};
            std::atomic<bool> claimed[kHazards] = {};
            std::atomic<HazardTable*> next{nullptr};
        };

        Task* take(Taker& taker);
        // The head block, named by the taker's hazard slot.
        Block* protectHead(Taker& taker);
        // Moves the head block on from a block whose every slot is taken; the one that does retires it.
        void leave(Taker& taker, Block* block);
        void retire(Block* block);
        // Blocks chained by retiredNext: the retired ones, the spares, or those a retirement frees.
        static void pushChained(Block*& list, Block* block);
        static void deleteChained(Block* list);
        bool isNamed(const Block* block) const;
        // Under the tail lock.
        Block* newBlock(size_t first);
        std::atomic<Block*>* claimHazard(std::atomic<bool>*& claim);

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

        // Guards the retired blocks and the spares.
        alignas(64) SpinLock m_retireLock;
        Block* m_retired = nullptr;
        // Blocks no hazard slot names, kept for the tail's next ones, linked by retiredNext. More than one:
        // the head leaves its blocks in step with the tail's needs only on average, and a block freed on
        // one side and allocated on the other goes through the system heap's shared lists each time.
        static constexpr unsigned kMostSpares = 8;
        Block* m_spares = nullptr;
        unsigned m_spareCount = 0;

        alignas(64) HazardTable m_hazards;
    };
}
