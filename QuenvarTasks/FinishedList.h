#pragma once

#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/SchedulerTask.h>
#include <QuenvarTasks/SpinLock.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace qvTasks
{
    // The scheduler's tasks whose asynchronous stage is done, in the order they were appended. Every pool
    // thread appends once per task: one shared lock would have them queue for it and, on a busy machine,
    // yield the processor while its holder waits for one. Each thread appends to a shard of its own
    // instead, numbering the task from one shared count under the shard's lock, so that each shard is in
    // order and the taker merges the shards by number.
    class FinishedList
    {
    public:
        struct Finished
        {
            std::uint64_t order;
            qvMemory::UniquePtr<SchedulerTask> task;
        };

        FinishedList() = default;
        FinishedList(const FinishedList&) = delete;
        FinishedList& operator=(const FinishedList&) = delete;

        // Raises the out-of-memory exception when the task cannot be stored; it is then deleted.
        void append(qvMemory::UniquePtr<SchedulerTask> task);
        // Every task appended before the call, oldest first; those appended meanwhile stay for the next.
        std::vector<Finished> takeAll();
        // Gives back the storage of a taken list that has been emptied, so that appending does not grow
        // the shards anew at every take.
        void recycle(std::vector<Finished> emptied);

    private:
        static constexpr unsigned kShards = 16;

        struct alignas(64) Shard
        {
            SpinLock lock;
            std::vector<Finished> tasks;
        };

        // Under the shard's lock: its tasks numbered below limit, taken out of it.
        static std::vector<Finished> takeBefore(std::vector<Finished>& tasks, std::uint64_t limit);
        // Hands an emptied vector's storage to the shard when the shard has less.
        static bool giveBack(Shard& shard, std::vector<Finished>& emptied);

        Shard m_shards[kShards];
        alignas(64) std::atomic<std::uint64_t> m_appended{0};
    };
}
