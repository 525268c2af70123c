// One million empty tasks per run, each counting itself once so that every runner does the same work and
// cannot skip it: through the pool at 1, 2 and all cores, through the scheduler ticked every 1000 tasks,
// through std::async in batches of 1000 futures (a tenth as many tasks), and through oneTBB's task_group.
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

    unsigned allCores() { return std::max(1u, std::thread::hardware_concurrency()); }

    unsigned threadsOf(const benchmark::State& state)
    {
        return state.range(0) == 0 ? allCores() : static_cast<unsigned>(state.range(0));
    }

    void finish(benchmark::State& state, const std::atomic<int>& done, int expected)
    {
        if (done.load() != expected)
            state.SkipWithError("tasks lost");
        state.SetItemsProcessed(state.iterations() * expected);
    }

    void threadPool(benchmark::State& state)
    {
        qvTasks::ThreadPool pool(threadsOf(state));
        std::atomic<int> done{0};
        for (auto _ : state)
        {
            done = 0;
            for (int i = 0; i < kTasks; ++i)
                pool.addTask(qvMemory::makeUnique<qvTasks::LambdaTask>([&done] { done.fetch_add(1); }));
            pool.flush();
        }
        finish(state, done, kTasks);
    }

    void scheduler(benchmark::State& state)
    {
        qvTasks::Scheduler scheduler(threadsOf(state));
        std::atomic<int> done{0};
        int synced = 0;
        for (auto _ : state)
        {
            done = 0;
            synced = 0;
            for (int i = 0; i < kTasks; ++i)
            {
                scheduler.addTask(qvMemory::makeUnique<qvTasks::LambdaSchedulerTask>(
                    [&done] { done.fetch_add(1); }, [&synced] { ++synced; }));
                if ((i + 1) % kBatch == 0)
                    scheduler.tick();
            }
            scheduler.flush();
        }
        if (synced != kTasks)
            state.SkipWithError("syncs lost");
        finish(state, done, kTasks);
    }

    void stdAsync(benchmark::State& state)
    {
        std::atomic<int> done{0};
        std::vector<std::future<void>> batch;
        batch.reserve(kBatch);
        for (auto _ : state)
        {
            done = 0;
            for (int i = 0; i < kAsyncTasks; i += kBatch)
            {
                for (int j = 0; j < kBatch; ++j)
                    batch.push_back(std::async(std::launch::async, [&done] { done.fetch_add(1); }));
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
        tbb::task_arena arena(static_cast<int>(threadsOf(state)));
        std::atomic<int> done{0};
        for (auto _ : state)
        {
            done = 0;
            arena.execute([&] {
                tbb::task_group group;
                for (int i = 0; i < kTasks; ++i)
                    group.run([&done] { done.fetch_add(1); });
                group.wait();
            });
        }
        finish(state, done, kTasks);
    }
#endif
}

// Argument: thread count, 0 for all cores.
BENCHMARK(threadPool)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scheduler)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(QV_BENCHMARK_WITH_TBB)
BENCHMARK(tbbTaskGroup)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(stdAsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
