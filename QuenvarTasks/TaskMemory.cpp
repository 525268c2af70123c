#include <QuenvarTasks/TaskMemory.h>

#include <QuenvarTasks/Prefetch.h>
#include <QuenvarTasks/SpinLock.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace qvTasks
{
    namespace TaskMemory
    {
        namespace
        {
            constexpr std::size_t kGranule = 16;
            constexpr std::size_t kClasses = kLargestSmallBlock / kGranule;
            // Blocks moved between a thread and the shared depot at once.
            constexpr unsigned kBatch = 32;
            constexpr unsigned kCached = 2 * kBatch;
            // Blocks of one size the depot keeps for later; beyond, freed blocks go back to the system heap,
            // so a burst of queued tasks does not hold its memory for the life of the process.
            constexpr std::size_t kDepotLimit = 4096;

            std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
            std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }

            struct Depot
            {
                SpinLock lock;
                std::vector<void*> blocks;
            };

            // Never destroyed: a thread may hand its blocks back while the process ends.
            Depot& depot(std::size_t sizeClass)
            {
                static Depot* const depots = new Depot[kClasses];
                return depots[sizeClass];
            }

            struct ClassCache
            {
                void* blocks[kCached];
                unsigned count = 0;
            };

            // Hands count blocks, from the first, to the depot or, when it is full, to the system heap.
            void spill(std::size_t sizeClass, void* const* blocks, unsigned count) noexcept
            {
                Depot& shared = depot(sizeClass);
                unsigned kept = 0;
                {
                    std::lock_guard<SpinLock> lock(shared.lock);
                    if (shared.blocks.size() < kDepotLimit)
                    {
                        try
                        {
                            shared.blocks.insert(shared.blocks.end(), blocks, blocks + count);
                            kept = count;
                        }
                        catch (const std::bad_alloc&)
                        {
                        }
                    }
                }
                for (unsigned i = kept; i < count; ++i)
                    ::operator delete(blocks[i]);
            }

            // Trivially destructible: a thread's end does not depend on the order in which the runtime
            // tears down its thread-local objects. The threads of this library hand their blocks on
            // themselves (releaseThreadCache).
            struct ThreadCache
            {
                ClassCache classes[kClasses];
            };

            thread_local ThreadCache t_cache;

            bool recycles(std::size_t size) { return kRecycles && size <= kLargestSmallBlock; }

            bool refill(std::size_t sizeClass, ClassCache& cache)
            {
                Depot& shared = depot(sizeClass);
                std::lock_guard<SpinLock> lock(shared.lock);
                const std::size_t taken = std::min<std::size_t>(kBatch, shared.blocks.size());
                std::memcpy(cache.blocks, shared.blocks.data() + shared.blocks.size() - taken, taken * sizeof(void*));
                shared.blocks.resize(shared.blocks.size() - taken);
                cache.count = static_cast<unsigned>(taken);
                return taken != 0;
            }
        }

        void* allocate(std::size_t size)
        {
            if (!recycles(size))
                return ::operator new(size);
            const std::size_t sizeClass = classOf(size);
            ClassCache& cache = t_cache.classes[sizeClass];
            if (cache.count == 0 && !refill(sizeClass, cache))
                return ::operator new(blockSize(sizeClass));
            void* block = cache.blocks[--cache.count];
            // The block after it most likely comes from another thread's cache: its line is on the way while
            // the caller fills this one.
            if (cache.count != 0)
                prefetchForWrite(cache.blocks[cache.count - 1]);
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
            if (cache.count == kCached)
            {
                // The oldest half goes: the newest stay warm for this thread's own next tasks.
                spill(sizeClass, cache.blocks, kBatch);
                std::memmove(cache.blocks, cache.blocks + kBatch, (kCached - kBatch) * sizeof(void*));
                cache.count -= kBatch;
            }
            cache.blocks[cache.count++] = block;
        }

        void releaseThreadCache() noexcept
        {
            if (!kRecycles)
                return;
            for (std::size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass)
            {
                ClassCache& cache = t_cache.classes[sizeClass];
                spill(sizeClass, cache.blocks, cache.count);
                cache.count = 0;
            }
        }
    }
}
