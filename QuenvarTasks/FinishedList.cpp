#include <QuenvarTasks/FinishedList.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace qvTasks
{
    namespace
    {
        // Threads take shards in turn as they first append: the few threads of a pool get one each.
        unsigned shardOfThisThread(unsigned shards)
        {
            static std::atomic<unsigned> s_nextShard{0};
            thread_local const unsigned t_shard = s_nextShard.fetch_add(1, std::memory_order_relaxed);
            return t_shard % shards;
        }
    }

    void FinishedList::append(qvMemory::UniquePtr<SchedulerTask> task)
    {
        Shard& shard = m_shards[shardOfThisThread(kShards)];
        std::lock_guard<SpinLock> lock(shard.lock);
        // Numbered under the shard's lock: a shard's tasks are in the order of their numbers.
        const std::uint64_t order = m_appended.fetch_add(1, std::memory_order_relaxed);
        shard.tasks.push_back(Finished{order, std::move(task)});
    }

    std::vector<FinishedList::Finished> FinishedList::takeAll()
    {
        // Only tasks numbered before this: one appended to a shard already passed while the others are
        // taken must not be overtaken by a later one in a shard still ahead.
        const std::uint64_t limit = m_appended.load(std::memory_order_acquire);
        std::vector<Finished> taken;
        for (Shard& shard : m_shards)
        {
            std::vector<Finished> tasks;
            {
                std::lock_guard<SpinLock> lock(shard.lock);
                if (shard.tasks.empty())
                    continue;
                if (shard.tasks.back().order < limit)
                    tasks.swap(shard.tasks);
                else
                    tasks = takeBefore(shard.tasks, limit);
            }
            if (taken.empty())
            {
                taken.swap(tasks);
                continue;
            }
            const std::size_t merged = taken.size();
            taken.insert(taken.end(), std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()));
            std::inplace_merge(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(merged), taken.end(),
                               [](const Finished& a, const Finished& b) { return a.order < b.order; });
            tasks.clear();
            giveBack(shard, tasks);
        }
        return taken;
    }

    std::vector<FinishedList::Finished> FinishedList::takeBefore(std::vector<Finished>& tasks, std::uint64_t limit)
    {
        const auto end = std::find_if(tasks.begin(), tasks.end(),
                                      [limit](const Finished& finished) { return finished.order >= limit; });
        std::vector<Finished> before(std::make_move_iterator(tasks.begin()), std::make_move_iterator(end));
        tasks.erase(tasks.begin(), end);
        return before;
    }

    void FinishedList::recycle(std::vector<Finished> emptied)
    {
        for (Shard& shard : m_shards)
            if (giveBack(shard, emptied))
                return;
    }

    bool FinishedList::giveBack(Shard& shard, std::vector<Finished>& emptied)
    {
        std::lock_guard<SpinLock> lock(shard.lock);
        if (!shard.tasks.empty() || shard.tasks.capacity() >= emptied.capacity())
            return false;
        shard.tasks.swap(emptied);
        return true;
    }
}
