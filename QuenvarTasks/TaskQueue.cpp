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
            // Linked before the count that makes the task visible: a worker that sees the count finds it.
            m_tail->next.store(block, std::memory_order_release);
            m_tail = block;
            m_tailSlot = 0;
        }
        m_tail->slots[m_tailSlot++].store(task.release(), std::memory_order_relaxed);
        m_pushed.store(m_pushed.load(std::memory_order_relaxed) + 1);
    }

    Task* TaskQueue::popFront(size_t taken)
    {
        if (m_headSlot == kSlots)
        {
            // The task is in the next block, linked before it was counted: the tail has left this one.
            Block* used = m_head;
            m_head = used->next.load(std::memory_order_acquire);
            m_headSlot = 0;
            recycle(used);
        }
        Task* task = m_head->slots[m_headSlot++].load(std::memory_order_relaxed);
        m_taken.store(taken + 1);
        return task;
    }

    qvMemory::UniquePtr<Task> TaskQueue::takeFront()
    {
        std::lock_guard<SpinLock> lock(m_headLock);
        const size_t taken = m_taken.load(std::memory_order_relaxed);
        if (taken == m_knownPushed)
        {
            m_knownPushed = m_pushed.load(std::memory_order_acquire);
            if (taken == m_knownPushed)
                return nullptr;
        }
        return qvMemory::UniquePtr<Task>(popFront(taken));
    }

    std::vector<qvMemory::UniquePtr<Task>> TaskQueue::takeAll()
    {
        std::vector<qvMemory::UniquePtr<Task>> tasks;
        std::lock_guard<SpinLock> headLock(m_headLock);
        std::lock_guard<SpinLock> tailLock(m_tailLock);
        const size_t pushed = m_pushed.load(std::memory_order_relaxed);
        tasks.reserve(pushed - m_taken.load(std::memory_order_relaxed));
        for (size_t taken = m_taken.load(std::memory_order_relaxed); taken != pushed; ++taken)
            tasks.emplace_back(popFront(taken));
        m_knownPushed = pushed;
        return tasks;
    }
}
