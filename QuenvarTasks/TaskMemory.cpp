#include <QuenvarTasks/TaskMemory.h>

#include <QuenvarTasks/Prefetch.h>
#include <QuenvarTasks/SpinLock.h>
#include <QuenvarTasks/ThreadLocal.h>

#include <mutex>
#include <new>
#include <utility>

namespace qvTasks
{
    namespace TaskMemory
    {
        namespace
        {
            constexpr std::size_t kGranule = 16;
            constexpr std::size_t kClasses = kLargestSmallBlock / kGranule;
            // Blocks moved between a thread and the shared depot at once, as one list.
            constexpr unsigned kBatch = 32;
            // Batches of one size the depot keeps for later; beyond, freed blocks go back to the system heap,
            // so a burst of queued tasks does not hold its memory for the life of the process.
            constexpr std::size_t kDepotBatches = 4096 / kBatch;

            std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
            std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }

            // How far down its list a free block names another. Blocks mostly come from another thread's
            // cache: an allocation asks for the line of the block this far ahead, so that several blocks'
            // lines are on their way at once instead of one block's line per allocation, read in turn.
            constexpr unsigned kAhead = 4;

            // A free block, linked into its list. It also names the block kAhead places further down the
            // list, when its freeing thread knew it (null otherwise). Every block has room for both: the
            // smallest is one granule.
            struct FreeBlock
            {
                FreeBlock* next;
                FreeBlock* ahead;
            };
            static_assert(sizeof(FreeBlock) <= kGranule, "a free block's links fit the smallest block");

            // Batches pass by their first block: a hand-over holds the lock for a few stores, whatever the
            // batch's size, and no block's line is read until its thread allocates it.
            struct Depot
            {
                SpinLock lock;
                FreeBlock* batches[kDepotBatches];
                std::size_t count = 0;
            };

            // Never destroyed: a thread may hand its blocks back while the process ends.
            Depot& depot(std::size_t sizeClass)
            {
                static Depot* const depots = new Depot[kClasses];
                return depots[sizeClass];
            }

            // A thread allocates from and frees to its current list. Once that holds a batch, the list becomes
            // the full one, and the full one before it goes to the depot: a thread that frees as much as it
            // allocates keeps its blocks, and one that only frees hands them on a batch at a time.
            struct ClassCache
            {
                FreeBlock* current = nullptr;
                // The blocks freed onto the current list since it was started, or a whole batch for a list
                // taken whole (the full one or one from the depot): a bound, never below the list's length.
                unsigned count = 0;
                FreeBlock* full = nullptr;
                // How many blocks were freed onto the current list in a row since it was started or last lost
                // its front, and the last of them, the r-th at r % kAhead: from kAhead on, the block kAhead
                // places down from a freed one is known.
                unsigned run = 0;
                FreeBlock* recent[kAhead] = {};
            };

            // Leaves the thread's current list empty, its blocks handed on by the caller.
            void startList(ClassCache& cache)
            {
                cache.current = nullptr;
                cache.count = 0;
                cache.run = 0;
            }

            void freeAll(FreeBlock* blocks) noexcept
            {
                while (blocks != nullptr)
                    ::operator delete(std::exchange(blocks, blocks->next));
            }

            // Hands a list of at most a batch to the depot or, when it is full, to the system heap.
            void spill(std::size_t sizeClass, FreeBlock* batch) noexcept
            {
                if (batch == nullptr)
                    return;
                Depot& shared = depot(sizeClass);
                {
                    std::lock_guard<SpinLock> lock(shared.lock);
                    if (shared.count < kDepotBatches)
                    {
                        shared.batches[shared.count++] = batch;
                        return;
                    }
                }
                freeAll(batch);
            }

            // Trivially destructible: a thread's end does not depend on the order in which the runtime
            // tears down its thread-local objects. The threads of this library hand their blocks on
            // themselves (releaseThreadCache).
            struct ThreadCache
            {
                ClassCache classes[kClasses];
            };

            thread_local ThreadCache t_cache QV_TASKS_THREAD_LOCAL_MODEL;

            bool recycles(std::size_t size) { return kRecycles && size <= kLargestSmallBlock; }

            bool refill(std::size_t sizeClass, ClassCache& cache)
            {
                if (cache.full != nullptr)
                    cache.current = std::exchange(cache.full, nullptr);
                else
                {
                    Depot& shared = depot(sizeClass);
                    std::lock_guard<SpinLock> lock(shared.lock);
                    if (shared.count == 0)
                        return false;
                    cache.current = shared.batches[--shared.count];
                }
                cache.count = kBatch;
                return true;
            }
        }

        void* allocate(std::size_t size)
        {
            if (!recycles(size))
                return ::operator new(size);
            const std::size_t sizeClass = classOf(size);
            ClassCache& cache = t_cache.classes[sizeClass];
            if (cache.current == nullptr && !refill(sizeClass, cache))
                return ::operator new(blockSize(sizeClass));
            FreeBlock* block = cache.current;
            cache.current = block->next;
            --cache.count;
            cache.run = 0;
            // The blocks after it most likely sit in other threads' caches: the one kAhead places on is asked
            // for now, those between were asked for by the allocations before. A list's first blocks, and
            // those whose freeing thread did not know the way ahead, are asked for one block at a time.
            if (FreeBlock* next = block->ahead != nullptr ? block->ahead : cache.current)
                prefetchForWrite(next);
            return block;
        }

        void release(void* block, std::size_t size) noexcept
        {
            if (block == nullptr)
                return;
            if (!recycles(size))
            {
                ::operator delete(block);
                return;
            }
            const std::size_t sizeClass = classOf(size);
            ClassCache& cache = t_cache.classes[sizeClass];
            if (cache.count >= kBatch)
            {
                spill(sizeClass, std::exchange(cache.full, cache.current));
                startList(cache);
            }
            FreeBlock* freed = static_cast<FreeBlock*>(block);
            freed->next = cache.current;
            FreeBlock*& recent = cache.recent[cache.run % kAhead];
            freed->ahead = cache.run >= kAhead ? recent : nullptr;
            recent = freed;
            cache.current = freed;
            ++cache.count;
            ++cache.run;
        }

        void releaseThreadCache() noexcept
        {
            if (!kRecycles)
                return;
            for (std::size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass)
            {
                ClassCache& cache = t_cache.classes[sizeClass];
                spill(sizeClass, cache.current);
                spill(sizeClass, std::exchange(cache.full, nullptr));
                startList(cache);
            }
        }
    }
}
