#include <QuenvarTasks/TaskQueue.h>

#include <mutex>
#include <thread>
#include <utility>

namespace qvTasks
{
    // Why a take returns each task once, in order, and reads no freed block. The head's position only grows,
    // by one compare-exchange per take, so each position is taken by one taker, in order. A taker reads the
    // position, then the head block, and takes the task in that block's slot for the position. Before it
    // reads a block it names it in its hazard slot and reads the head block again: if that is still the
    // block, the block had not been left when the slot named it, and whoever leaves it later sees the name
    // when it looks at the slots (store, reads, exchange and look all sequentially consistent). A named block
    // is neither freed nor reused, so its first position and its slots stay its own: the slot read for a
    // position holds that position's task, or is not written yet. A position read before the block moved
    // on lies before it, and the taker reads the position again; a slot read empty with the position
    // unchanged is an append not yet done. The name stays until the taker meets another head block, so
    // a taker stores and fences once per block, not per take: a block named all along since it was checked
    // is still that block.
    // The head block moves on once its last position is taken. The tail links the next block before it
    // writes that last slot, which is read before the position passes it, so any taker that sees the
    // position past a block finds its link and moves the head block on by a compare-exchange; the one that
    // succeeds drops its own name and retires the block: kept as a spare or freed if no slot names it,
    // kept in the retired list until a later retirement finds it unnamed otherwise. At most one block per
    // slot stays retired: a taker names one block at a time.
    // takeAll is a taker like the others, with a slot of its own; the destructor runs once they are gone.

    TaskQueue::Taker::Taker(TaskQueue& queue) : m_hazard(queue.claimHazard(m_claim)) {}

    TaskQueue::Taker::~Taker()
    {
        m_hazard->store(nullptr, std::memory_order_release);
        // Released: the next taker of the slot finds it naming nothing.
        m_claim->store(false, std::memory_order_release);
    }

    TaskQueue::TaskQueue() : m_headBlock(new Block()), m_tail(m_headBlock.load()) {}

    TaskQueue::~TaskQueue()
    {
        takeAll();
        for (Block* block = m_headBlock.load(); block != nullptr;)
            delete std::exchange(block, block->next.load());
        deleteChained(m_retired);
        deleteChained(m_spares);
        for (HazardTable* table = m_hazards.next.load(); table != nullptr;)
            delete std::exchange(table, table->next.load());
    }

    std::atomic<TaskQueue::Block*>* TaskQueue::claimHazard(std::atomic<bool>*& claim)
    {
        for (HazardTable* table = &m_hazards;;)
        {
            for (size_t index = 0; index < kHazards; ++index)
            {
                bool claimed = false;
                if (!table->claimed[index].load(std::memory_order_relaxed) &&
                    table->claimed[index].compare_exchange_strong(claimed, true, std::memory_order_acquire))
                {
                    claim = &table->claimed[index];
                    return &table->named[index];
                }
            }
            HazardTable* next = table->next.load(std::memory_order_acquire);
            if (next == nullptr)
            {
                HazardTable* fresh = new HazardTable();
                if (table->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel))
                    next = fresh;
                else
                    delete fresh;
            }
            table = next;
        }
    }

    TaskQueue::Block* TaskQueue::newBlock(size_t first)
    {
        Block* block = nullptr;
        {
            std::lock_guard<SpinLock> lock(m_retireLock);
            if (m_spares != nullptr)
            {
                block = std::exchange(m_spares, m_spares->retiredNext);
                --m_spareCount;
            }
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
        // Published with the link: a taker reaches the block only through it.
        block->first = first;
        return block;
    }

    void TaskQueue::pushBack(qvMemory::UniquePtr<Task> task)
    {
        std::lock_guard<SpinLock> lock(m_tailLock);
        Block* block = m_tail;
        const size_t slot = m_tailSlot;
        if (slot == kSlots - 1)
        {
            Block* next = newBlock(block->first + kSlots);
            // Released before the last slot is: whoever sees that slot taken follows the link at once.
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

    TaskQueue::Block* TaskQueue::protectHead(Taker& taker)
    {
        Block* block = m_headBlock.load(std::memory_order_acquire);
        while (block != taker.m_named)
        {
            taker.m_hazard->store(block);
            taker.m_named = block;
            block = m_headBlock.load();
        }
        return block;
    }

    bool TaskQueue::isNamed(const Block* block) const
    {
        for (const HazardTable* table = &m_hazards; table != nullptr; table = table->next.load(std::memory_order_acquire))
            for (const std::atomic<Block*>& named : table->named)
                if (named.load() == block)
                    return true;
        return false;
    }

    void TaskQueue::leave(Taker& taker, Block* block)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        if (next == nullptr || !m_headBlock.compare_exchange_strong(block, next))
            return;
        // Done with the block: only the others' names can keep it.
        taker.m_hazard->store(nullptr, std::memory_order_release);
        taker.m_named = nullptr;
        retire(block);
    }

    void TaskQueue::retire(Block* block)
    {
        Block* surplus = nullptr;
        {
            std::lock_guard<SpinLock> lock(m_retireLock);
            pushChained(m_retired, block);
            for (Block** link = &m_retired; *link != nullptr;)
            {
                Block* retired = *link;
                if (isNamed(retired))
                {
                    link = &retired->retiredNext;
                    continue;
                }
                *link = retired->retiredNext;
                if (m_spareCount < kMostSpares)
                {
                    pushChained(m_spares, retired);
                    ++m_spareCount;
                }
                else
                    pushChained(surplus, retired);
            }
        }
        // Freed outside the lock: the system heap may make its caller wait.
        deleteChained(surplus);
    }

    void TaskQueue::pushChained(Block*& list, Block* block)
    {
        block->retiredNext = list;
        list = block;
    }

    void TaskQueue::deleteChained(Block* list)
    {
        while (list != nullptr)
            delete std::exchange(list, list->retiredNext);
    }

    Task* TaskQueue::take(Taker& taker)
    {
        size_t position = m_head.load(std::memory_order_acquire);
        for (;;)
        {
            Block* block = protectHead(taker);
            const size_t slot = position - block->first;
            if (slot >= kSlots)
            {
                // Past the block: its last position is taken, and the head block is to move on. Before it:
                // the position read is old.
                if (position >= block->first)
                    leave(taker, block);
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
                taker.m_lastPosition = position;
                if (slot == kSlots - 1)
                    leave(taker, block);
                return task;
            }
        }
    }

    qvMemory::UniquePtr<Task> TaskQueue::takeFront(Taker& taker) { return qvMemory::UniquePtr<Task>(take(taker)); }

    qvMemory::UniquePtr<Task> TaskQueue::takeFront()
    {
        Taker taker(*this);
        return takeFront(taker);
    }

    std::vector<qvMemory::UniquePtr<Task>> TaskQueue::takeAll()
    {
        std::vector<qvMemory::UniquePtr<Task>> tasks;
        Taker taker(*this);
        std::lock_guard<SpinLock> tailLock(m_tailLock);
        // With the tail held, every slot up to its count is written: only a take under way can hold the head up.
        const size_t end = m_pushed.load(std::memory_order_relaxed);
        tasks.reserve(end - m_head.load());
        while (m_head.load() != end)
            if (Task* task = take(taker))
                tasks.emplace_back(task);
            else
                std::this_thread::yield();
        return tasks;
    }
}
