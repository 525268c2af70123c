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
    // instead, numbering the task from one shared count under the shard's lock. The numbers taken at once
    // are consecutive, so the taker puts each task at its place by number: no sort and no merge.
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
        // Gives back the storage of a taken list that has been emptied, so that the next take does not
        // allocate anew.
        void recycle(std::vector<Finished> emptied);

    private:
        static constexpr unsigned kShards = 16;

        struct alignas(64) Shard
        {
            SpinLock lock;
            std::vector<Finished> tasks;
        };

        // Under the shard's lock: moves its tasks numbered below limit to their places in taken, whose
        // first place is numbered first.
        static void placeBefore(std::vector<Finished>& tasks, std::uint64_t limit, std::uint64_t first,
                                std::vector<Finished>& taken);

        Shard m_shards[kShards];
        alignas(64) std::atomic<std::uint64_t> m_appended{0};
        // The taker's side: every task numbered below m_takenUpTo has been taken.
        alignas(64) SpinLock m_takeLock;
        std::uint64_t m_takenUpTo = 0;
        std::vector<Finished> m_spare;
    };
}
