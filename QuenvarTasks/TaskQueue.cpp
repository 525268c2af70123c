#include <QuenvarTasks/TaskQueue.h>

#include <QuenvarTasks/Backoff.h>

#include <mutex>
#include <thread>
#include <utility>

namespace qvTasks
{
    // Why a take returns each task once, in order. The head's position only grows, by one compare-exchange
    // per take, so each position is taken by one taker, in order. A taker reads the position, then the head
    // block, then the block's first position, and takes the task in that block's slot for it. The block may
    // be left by the head and reused meanwhile; it is reused only after the head has passed its last slot,
    // and both the reuse's cleared slots and its new first position are published to the taker through the
    // block (released, acquired). So a slot the taker reads is either the one of its position, or it was
    // written after the head passed that position, which the taker's exchange then sees: it fails. A slot
    // read empty means an append not yet done, or a reuse; the taker looks at the head again to tell which.
    // The head block moves on only by the taker of a block's last slot: the tail links the next block
    // before it writes that slot, so the taker finds it. Until it has, the head's position is past its
    // block, and the other takers wait a few steps.

    TaskQueue::TaskQueue() : m_headBlock(new Block()), m_tail(m_headBlock.load()) {}

    TaskQueue::~TaskQueue()
    {
        takeAll();
        for (Block* block = m_headBlock.load(); block != nullptr;)
            delete std::exchange(block, block->next.load());
        for (Block* block = m_spares.load(); block != nullptr;)
            delete std::exchange(block, block->next.load());
    }

    TaskQueue::Block* TaskQueue::newBlock(size_t first)
    {
        // The only thread that pops: a block on top stays there with its link until this exchange.
        Block* block = m_spares.load(std::memory_order_acquire);
        while (block != nullptr &&
               !m_spares.compare_exchange_weak(block, block->next.load(std::memory_order_relaxed),
                                               std::memory_order_acquire))
        {
        }
        if (block == nullptr)
            block = new Block();
        else
        {
            // Cleared before it is linked: the head reads an empty slot as the end of the queue.
            for (std::atomic<Task*>& slot : block->slots)
                slot.store(nullptr, std::memory_order_relaxed);
            block->next.store(nullptr, std::memory_order_relaxed);
        }
        // Released after the clearing: a late taker that reads the new position finds the slots empty.
        block->first.store(first, std::memory_order_release);
        return block;
    }

    void TaskQueue::pushBack(qvMemory::UniquePtr<Task> task)
    {
        std::lock_guard<SpinLock> lock(m_tailLock);
        Block* block = m_tail;
        const size_t slot = m_tailSlot;
        if (slot == kSlots - 1)
        {
            Block* next = newBlock(block->first.load(std::memory_order_relaxed) + kSlots);
            // Released before the last slot is: its taker follows the link at once.
            block->next.store(next, std::memory_order_release);
            m_tail = next;
            m_tailSlot = 0;
        }
        else
            m_tailSlot = slot + 1;
        // Released: the head takes a task as soon as it sees it in its slot, without reading the count.
        block->slots[slot].store(task.release(), std::memory_order_release);
        m_pushed.store(m_pushed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    void TaskQueue::leaveBlock(Block* block)
    {
        m_headBlock.store(block->next.load(std::memory_order_acquire), std::memory_order_release);
        Block* top = m_spares.load(std::memory_order_relaxed);
        do
            block->next.store(top, std::memory_order_relaxed);
        while (!m_spares.compare_exchange_weak(top, block, std::memory_order_release, std::memory_order_relaxed));
    }

    Task* TaskQueue::take()
    {
        Backoff backoff;
        size_t position = m_head.load(std::memory_order_acquire);
        for (;;)
        {
            // Read after the position: at least as new as the block holding it.
            Block* block = m_headBlock.load(std::memory_order_acquire);
            const size_t first = block->first.load(std::memory_order_acquire);
            const size_t slot = position - first;
            if (slot >= kSlots)
            {
                // Past the block: the taker of its last slot is moving the head on. Before it: the position
                // read is old.
                if (position >= first && !backoff.pause())
                    return nullptr;
                position = m_head.load(std::memory_order_acquire);
                continue;
            }
            Task* task = block->slots[slot].load(std::memory_order_acquire);
            if (task == nullptr)
            {
                const size_t now = m_head.load(std::memory_order_acquire);
                if (now == position)
                    return nullptr;
                position = now;
                continue;
            }
            if (m_head.compare_exchange_weak(position, position + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            {
                if (slot == kSlots - 1)
                    leaveBlock(block);
                return task;
            }
        }
    }

    qvMemory::UniquePtr<Task> TaskQueue::takeFront() { return qvMemory::UniquePtr<Task>(take()); }

    std::vector<qvMemory::UniquePtr<Task>> TaskQueue::takeAll()
    {
        std::vector<qvMemory::UniquePtr<Task>> tasks;
        std::lock_guard<SpinLock> tailLock(m_tailLock);
        // With the tail held, every slot up to its count is written: only a take under way can hold the head up.
        const size_t end = m_pushed.load(std::memory_order_relaxed);
        tasks.reserve(end - m_head.load());
        while (m_head.load() != end)
            if (Task* task = take())
                tasks.emplace_back(task);
            else
                std::this_thread::yield();
        return tasks;
    }
}
