#include <QuenvarCalverin/ShIrradiancePasses.h>

#include <QuenvarTasks/Backoff.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace qvCalverin
{
    namespace
    {
        using PassClock = std::chrono::steady_clock;

        // A waiter looks this long before it sleeps: the waits are for a block of someone else's (10 to 50
        // microseconds, the longer ones taken from another thread), where a sleep and its wake-up would cost
        // some 50 microseconds more. 60 made the half-float cube about a tenth slower.
        constexpr auto PASS_SPIN_TIME = std::chrono::microseconds(120);
        constexpr unsigned PASS_PAUSES_PER_LOOK = 8;

        // A state that turns true once. Waiters look for a while, then sleep; the one who sets it wakes
        // only sleepers, so that a run whose waits all end within the look makes no system call. The
        // flag and the sleeper count are sequentially consistent: the setter stores the flag, then reads
        // the count; a sleeper counts itself, then reads the flag under the mutex the setter notifies under.
        class PassSignal
        {
        public:
            bool isSet() const { return _set.load(std::memory_order_acquire); }

            void set()
            {
                _set.store(true);
                if (_sleepers.load() == 0)
                    return;
                std::lock_guard<std::mutex> lock(_mutex);
                _woken.notify_all();
            }

            // Answers how long the waiter slept, after its look.
            PassClock::duration wait()
            {
                if (isSet())
                    return {};
                PassClock::time_point now = PassClock::now();
                const PassClock::time_point end = now + PASS_SPIN_TIME;
                do
                {
                    for (unsigned i = 0; i < PASS_PAUSES_PER_LOOK; ++i)
                        QV_TASKS_CPU_RELAX();
                    if (isSet())
                        return {};
                    now = PassClock::now();
                } while (now < end);
                _sleepers.fetch_add(1);
                {
                    std::unique_lock<std::mutex> lock(_mutex);
                    _woken.wait(lock, [this] { return _set.load(); });
                }
                _sleepers.fetch_sub(1);
                return PassClock::now() - now;
            }

        private:
            std::atomic<bool> _set{false};
            std::atomic<unsigned> _sleepers{0};
            std::mutex _mutex;
            std::condition_variable _woken;
        };

        // A thread's count of blocks it projected whose evaluation nobody has claimed yet, and whether it has
        // begun evaluating, apart from the other threads' lines.
        struct alignas(64) PassThread
        {
            std::atomic<uint32_t> unclaimed{0};
            std::atomic<bool> evaluating{false};
        };

        // An evaluating owner is left its blocks while it has fewer than this many unclaimed: another thread
        // takes about this many times as long over one.
        constexpr uint32_t PASS_STEAL_MARGIN = 3;
        // Helpers started by each helper as it begins (the caller starts as many).
        constexpr unsigned PASS_STARTS_PER_HELPER = 2;

        // The state of one run, shared with the helpers, which may outlive the run.
        struct PassJob
        {
            PassJob(uint32_t count, uint32_t helping, const ShIrradiancePassWork& passWork,
                    ShIrradianceStartHelper starter)
            : work(&passWork)
            , blocks(count)
            , slots(helping + 1)
            , startHelper(std::move(starter))
            , toStart(helping)
            , owner(new std::atomic<uint32_t>[count])
            , taken(new std::atomic<bool>[count])
            , threads(new PassThread[helping + 1])
            {
                for (uint32_t block = 0; block < count; ++block)
                {
                    owner[block].store(0, std::memory_order_relaxed);
                    taken[block].store(false, std::memory_order_relaxed);
                }
            }

            // Starts up to `count` of the helpers not yet started, each of which starts more the same way:
            // a start costs its starter a system call, so that the starts spread over the threads.
            void startHelpers(const std::shared_ptr<PassJob>& self, unsigned count)
            {
                for (unsigned started = 0; started < count; ++started)
                {
                    if (nextProjection.load(std::memory_order_relaxed) >= blocks)
                        return;
                    uint32_t left = toStart.load(std::memory_order_relaxed);
                    do
                    {
                        if (left == 0)
                            return;
                    } while (!toStart.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
                    // A helper that cannot be handed over (no memory for its task) leaves its share to the
                    // threads already running.
                    try
                    {
                        startHelper([self] {
                            self->startHelpers(self, PASS_STARTS_PER_HELPER);
                            self->share();
                        });
                    }
                    catch (const std::exception&)
                    {
                        return;
                    }
                }
            }

            // Read only after a block is claimed, which the caller's return waits for.
            const ShIrradiancePassWork* work;
            const uint32_t blocks;
            const uint32_t slots;
            const ShIrradianceStartHelper startHelper;
            std::atomic<uint32_t> toStart;
            std::atomic<uint32_t> nextSlot{0};
            std::atomic<uint32_t> nextProjection{0};
            std::atomic<uint32_t> projected{0};
            std::atomic<uint32_t> evaluated{0};
            // The slot of the thread that projected the block.
            std::unique_ptr<std::atomic<uint32_t>[]> owner;
            // Whether the block's evaluation is claimed.
            std::unique_ptr<std::atomic<bool>[]> taken;
            std::unique_ptr<PassThread[]> threads;
            PassSignal irradianceKnown;
            PassSignal allEvaluated;

            void evaluate(uint32_t block)
            {
                work->evaluate(block);
                if (evaluated.fetch_add(1, std::memory_order_acq_rel) + 1 == blocks)
                    allEvaluated.set();
            }

            bool claim(uint32_t block)
            {
                if (taken[block].load(std::memory_order_relaxed) ||
                    taken[block].exchange(true, std::memory_order_acq_rel))
                    return false;
                threads[owner[block].load(std::memory_order_relaxed)].unclaimed.fetch_sub(1, std::memory_order_relaxed);
                return true;
            }

            bool mayTake(uint32_t block, uint32_t slot)
            {
                const uint32_t of = owner[block].load(std::memory_order_relaxed);
                return of == slot || !threads[of].evaluating.load(std::memory_order_relaxed) ||
                       threads[of].unclaimed.load(std::memory_order_relaxed) >= PASS_STEAL_MARGIN;
            }

            // A thread's part of the run; answers how long it slept waiting for the irradiance.
            PassClock::duration share()
            {
                const uint32_t slot = nextSlot.fetch_add(1, std::memory_order_relaxed) % slots;
                for (uint32_t block = nextProjection.fetch_add(1, std::memory_order_relaxed); block < blocks;
                     block = nextProjection.fetch_add(1, std::memory_order_relaxed))
                {
                    work->project(block);
                    owner[block].store(slot, std::memory_order_relaxed);
                    threads[slot].unclaimed.fetch_add(1, std::memory_order_relaxed);
                    if (projected.fetch_add(1, std::memory_order_acq_rel) + 1 == blocks)
                    {
                        work->between();
                        irradianceKnown.set();
                    }
                }
                const PassClock::duration slept = irradianceKnown.wait();
                threads[slot].evaluating.store(true, std::memory_order_relaxed);
                // Its own blocks, the last projected first (the likeliest still in its cache), then what is
                // left of the others', from the other end, which their owners come to last.
                for (uint32_t block = blocks; block-- > 0;)
                    if (owner[block].load(std::memory_order_relaxed) == slot && claim(block))
                        evaluate(block);
                for (uint32_t block = 0; block < blocks; ++block)
                    if (mayTake(block, slot) && claim(block))
                        evaluate(block);
                return slept;
            }
        };
    }

    PassClock::duration runShIrradiancePasses(uint32_t blocks, uint32_t helpers,
                                              const ShIrradianceStartHelper& startHelper,
                                              const ShIrradiancePassWork& work)
    {
        if (blocks == 0)
        {
            work.between();
            return {};
        }
        const uint32_t helping = startHelper ? std::min(helpers, blocks - 1) : 0;
        const std::shared_ptr<PassJob> job = std::make_shared<PassJob>(blocks, helping, work, startHelper);
        job->startHelpers(job, PASS_STARTS_PER_HELPER);
        const PassClock::duration slept = job->share();
        return slept + job->allEvaluated.wait();
    }
}
