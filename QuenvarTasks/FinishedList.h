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
        using Taken = std::vector<qvMemory::UniquePtr<SchedulerTask>>;

        FinishedList() = default;
        FinishedList(const FinishedList&) = delete;
        FinishedList& operator=(const FinishedList&) = delete;
        // Deletes the tasks still listed.
        ~FinishedList();

        // Raises the out-of-memory exception when the task cannot be stored; it is then deleted.
        void append(qvMemory::UniquePtr<SchedulerTask> task);
        // Every task appended before the call, oldest first; those appended meanwhile stay for the next.
        Taken takeAll();
        // Gives back the storage of a taken list that has been emptied, so that the next take does not
        // allocate anew.
        void recycle(Taken emptied);

    private:
        static constexpr unsigned kShards = 16;

        // Owned by the shard until taken. Plain values: the taker only reads a shard's entries, so their
        // lines stay with the appending thread instead of travelling back at every tick.
        struct Entry
        {
            std::uint64_t order;
            SchedulerTask* task;
        };

        struct alignas(64) Shard
        {
            SpinLock lock;
            std::vector<Entry> entries;
        };

        // Under the shard's lock: moves its tasks numbered below limit to their places in taken, whose
        // first place is numbered first.
        static void placeBefore(std::vector<Entry>& entries, std::uint64_t limit, std::uint64_t first, Taken& taken);

        Shard m_shards[kShards];
        alignas(64) std::atomic<std::uint64_t> m_appended{0};
        // The taker's side: every task numbered below m_takenUpTo has been taken.
        alignas(64) SpinLock m_takeLock;
        std::uint64_t m_takenUpTo = 0;
        Taken m_spare;
    };
}
