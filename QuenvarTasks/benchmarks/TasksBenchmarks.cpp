// One million empty tasks per run, each counting itself once so that every runner does the same work and
// cannot skip it: through the pool at 1, 2 and all cores, through the scheduler ticked every 1000 tasks,
// through std::async in batches of 1000 futures (a tenth as many tasks), and through oneTBB's task_group.
// The second argument adds a background load of busy-looping threads in the same process, the condition
// of an engine whose pool shares the processor with its render and UI threads. On a shared machine, run
// with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and compare the medians.
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaSchedulerTask.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/Scheduler.h>
#include <QuenvarTasks/ThreadPool.h>

#include <benchmark/benchmark.h>

#if defined(QV_BENCHMARK_WITH_TBB)
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#endif

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace
{
    constexpr int kTasks = 1000000;
    constexpr int kBatch = 1000;
    // std::async starts a thread per task: a tenth of the tasks keeps its run short, and the rate compares.
    constexpr int kAsyncTasks = kTasks / 10;

    constexpr unsigned kLoadThreads = 4;

    unsigned allCores() { return std::max(1u, std::thread::hardware_concurrency()); }

    unsigned threadsOf(const benchmark::State& state)
    {
        return state.range(0) == 0 ? allCores() : static_cast<unsigned>(state.range(0));
    }

    // Threads that keep their cores busy for as long as the object lives. The object lives on the submitter's
    // stack and its threads read the stop flag without pause: it takes whole cache lines, so that none of the
    // submitter's own writes lands on the line they read.
    class alignas(64) BackgroundLoad
    {
    public:
        explicit BackgroundLoad(bool on)
        {
            if (!on)
                return;
            for (unsigned i = 0; i < kLoadThreads; ++i)
                m_threads.emplace_back([this] {
                    unsigned long long spins = 0;
                    while (!m_stop.load(std::memory_order_relaxed))
                        benchmark::DoNotOptimize(++spins);
                });
        }
        BackgroundLoad(const BackgroundLoad&) = delete;
        BackgroundLoad& operator=(const BackgroundLoad&) = delete;
        ~BackgroundLoad()
        {
            m_stop.store(true);
            for (std::thread& thread : m_threads)
                thread.join();
        }

    private:
        std::atomic<bool> m_stop{false};
        std::vector<std::thread> m_threads;
    };

    bool loaded(const benchmark::State& state) { return state.range(1) != 0; }

    // The counters live on the submitter's stack: each gets a cache line of its own, so that the workers'
    // counting does not fight the submitter's own writes beside it and every runner is timed alike.
    template <class Count>
    struct alignas(64) OnItsOwnLine
    {
        Count value{0};
    };
    using Counter = OnItsOwnLine<std::atomic<int>>;
    using SyncCounter = OnItsOwnLine<int>;

    void finish(benchmark::State& state, const Counter& done, int expected)
    {
        if (done.value.load() != expected)
            state.SkipWithError("tasks lost");
        state.SetItemsProcessed(state.iterations() * expected);
    }

    void threadPool(benchmark::State& state)
    {
        BackgroundLoad load(loaded(state));
        qvTasks::ThreadPool pool(threadsOf(state));
        Counter done;
        for (auto _ : state)
        {
            done.value = 0;
            for (int i = 0; i < kTasks; ++i)
                pool.addTask(qvMemory::makeUnique<qvTasks::LambdaTask>([&done] { done.value.fetch_add(1); }));
            pool.flush();
        }
        finish(state, done, kTasks);
    }

    void scheduler(benchmark::State& state)
    {
        BackgroundLoad load(loaded(state));
        qvTasks::Scheduler scheduler(threadsOf(state));
        Counter done;
        SyncCounter synced;
        for (auto _ : state)
        {
            done.value = 0;
            synced.value = 0;
            for (int i = 0; i < kTasks; ++i)
            {
                scheduler.addTask(qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>(
                    [&done] { done.value.fetch_add(1); }, [&synced] { ++synced.value; }));
                if ((i + 1) % kBatch == 0)
                    scheduler.tick();
            }
            scheduler.flush();
        }
        if (synced.value != kTasks)
            state.SkipWithError("syncs lost");
        finish(state, done, kTasks);
    }

    void stdAsync(benchmark::State& state)
    {
        Counter done;
        std::vector<std::future<void>> batch;
        batch.reserve(kBatch);
        for (auto _ : state)
        {
            done.value = 0;
            for (int i = 0; i < kAsyncTasks; i += kBatch)
            {
                for (int j = 0; j < kBatch; ++j)
                    batch.push_back(std::async(std::launch::async, [&done] { done.value.fetch_add(1); }));
                for (std::future<void>& future : batch)
                    future.wait();
                batch.clear();
            }
        }
        finish(state, done, kAsyncTasks);
    }

#if defined(QV_BENCHMARK_WITH_TBB)
    void tbbTaskGroup(benchmark::State& state)
    {
        BackgroundLoad load(loaded(state));
        tbb::task_arena arena(static_cast<int>(threadsOf(state)));
        Counter done;
        for (auto _ : state)
        {
            done.value = 0;
            arena.execute([&] {
                tbb::task_group group;
                for (int i = 0; i < kTasks; ++i)
                    group.run([&done] { done.value.fetch_add(1); });
                group.wait();
            });
        }
        finish(state, done, kTasks);
    }
#endif
}

// Arguments: thread count (0 for all cores) and background load (1 for kLoadThreads busy threads).
static void threadsAndLoad(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"threads", "load"})
        ->ArgsProduct({{1, 2, 0}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

BENCHMARK(threadPool)->Apply(threadsAndLoad);
BENCHMARK(scheduler)->Apply(threadsAndLoad);
#if defined(QV_BENCHMARK_WITH_TBB)
BENCHMARK(tbbTaskGroup)->Apply(threadsAndLoad);
#endif
BENCHMARK(stdAsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
