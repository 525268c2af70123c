#include <QuenvarTasks/FinishedList.h>

#include <QuenvarTasks/ThreadLocal.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qvTasks
{
    namespace
    {
        // Threads take shards in turn as they first append: the few threads of a pool get one each. The
        // thread's shard is kept plus one, 0 for none yet: a constant start needs no guard at each read.
        thread_local unsigned t_shardPlusOne QV_TASKS_THREAD_LOCAL_MODEL = 0;

        unsigned shardOfThisThread(unsigned shards)
        {
            static std::atomic<unsigned> s_nextShard{0};
            if (t_shardPlusOne == 0)
                t_shardPlusOne = s_nextShard.fetch_add(1, std::memory_order_relaxed) % shards + 1;
            return t_shardPlusOne - 1;
        }

        constexpr std::size_t kFirstCapacity = 64;
    }

    FinishedList::~FinishedList()
    {
        for (Shard& shard : m_shards)
            for (const Entry& entry : shard.entries)
                delete entry.task;
    }

    void FinishedList::append(qvMemory::UniquePtr<SchedulerTask> task)
    {
        Shard& shard = m_shards[shardOfThisThread(kShards)];
        std::lock_guard<SpinLock> lock(shard.lock);
        // Room first: a number once drawn always reaches its shard, so the taker never meets a gap.
        std::vector<Entry>& entries = shard.entries;
        if (entries.size() == entries.capacity())
            entries.reserve(std::max(kFirstCapacity, 2 * entries.capacity()));
        // Numbered under the shard's lock: a shard's tasks are in the order of their numbers.
        const std::uint64_t order = m_appended.fetch_add(1, std::memory_order_relaxed);
        entries.push_back(Entry{order, task.release()});
    }

    FinishedList::Taken FinishedList::takeAll()
    {
        std::lock_guard<SpinLock> takeLock(m_takeLock);
        // Only tasks numbered before this: one appended to a shard already passed while the others are
        // taken must not be overtaken by a later one in a shard still ahead. Every number below it was
        // drawn under a shard's lock, so its task is in that shard once the lock is taken.
        const std::uint64_t limit = m_appended.load(std::memory_order_acquire);
        const std::uint64_t first = m_takenUpTo;
        Taken taken = std::move(m_spare);
        taken.clear();
        if (limit == first)
            return taken;
        taken.resize(static_cast<std::size_t>(limit - first));
        for (Shard& shard : m_shards)
        {
            std::lock_guard<SpinLock> lock(shard.lock);
            placeBefore(shard.entries, limit, first, taken);
        }
        m_takenUpTo = limit;
        return taken;
    }

    void FinishedList::placeBefore(std::vector<Entry>& entries, std::uint64_t limit, std::uint64_t first,
                                   Taken& taken)
    {
        // A shard is in the order of its numbers: those below limit come first.
        auto end = entries.begin();
        for (; end != entries.end() && end->order < limit; ++end)
            taken[static_cast<std::size_t>(end->order - first)].reset(end->task);
        // Only the entries appended meanwhile, if any, are moved: the rest of the storage is left unwritten.
        entries.erase(entries.begin(), end);
    }

    void FinishedList::recycle(Taken emptied)
    {
        std::lock_guard<SpinLock> takeLock(m_takeLock);
        if (emptied.capacity() > m_spare.capacity())
            m_spare = std::move(emptied);
    }
}
