#include <QuenvarTasks/TaskQueue.h>

#include <mutex>
#include <utility>

namespace qvTasks
{
    TaskQueue::TaskQueue() : m_head(new Block()), m_tail(m_head) {}

    TaskQueue::~TaskQueue()
    {
        takeAll();
        delete m_head;
        delete m_spare.load();
    }

    TaskQueue::Block* TaskQueue::newBlock()
    {
        Block* block = m_spare.exchange(nullptr);
        if (block == nullptr)
            return new Block();
        // Cleared before it is linked: the head reads an empty slot as the end of the queue.
        for (std::atomic<Task*>& slot : block->slots)
            slot.store(nullptr, std::memory_order_relaxed);
        block->next.store(nullptr, std::memory_order_relaxed);
        return block;
    }

    void TaskQueue::recycle(Block* block)
    {
        delete m_spare.exchange(block);
    }

    void TaskQueue::pushBack(qvMemory::UniquePtr<Task> task)
    {
        std::lock_guard<SpinLock> lock(m_tailLock);
        if (m_tailSlot == kSlots)
        {
            Block* block = newBlock();
            // Released: the head that follows the link finds the block's slots cleared.
            m_tail->next.store(block, std::memory_order_release);
            m_tail = block;
            m_tailSlot = 0;
        }
        // Released: the head takes a task as soon as it sees it in its slot, without reading the count.
        m_tail->slots[m_tailSlot++].store(task.release(), std::memory_order_release);
        m_pushed.store(m_pushed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    Task* TaskQueue::popFront()
    {
        if (m_headSlot == kSlots)
        {
            Block* next = m_head->next.load(std::memory_order_acquire);
            if (next == nullptr)
                return nullptr;
            recycle(m_head);
            m_head = next;
            m_headSlot = 0;
        }
        Task* task = m_head->slots[m_headSlot].load(std::memory_order_acquire);
        if (task == nullptr)
            return nullptr;
        ++m_headSlot;
        // Released only: a take seen late makes the queue look busy a moment longer, never empty too soon.
        m_taken.store(m_taken.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return task;
    }

    qvMemory::UniquePtr<Task> TaskQueue::takeFront()
    {
        std::lock_guard<SpinLock> lock(m_headLock);
        return qvMemory::UniquePtr<Task>(popFront());
    }

    std::vector<qvMemory::UniquePtr<Task>> TaskQueue::takeAll()
    {
        std::vector<qvMemory::UniquePtr<Task>> tasks;
        std::lock_guard<SpinLock> headLock(m_headLock);
        std::lock_guard<SpinLock> tailLock(m_tailLock);
        tasks.reserve(m_pushed.load(std::memory_order_relaxed) - m_taken.load(std::memory_order_relaxed));
        // With the tail held, every slot up to it is written: the head stops at the first empty one.
        while (Task* task = popFront())
            tasks.emplace_back(task);
        return tasks;
    }
}
