// The page allocators of the Direct3D 12 back-end over pages with no memory behind them, beside the system
// allocator doing the same allocate-and-free pattern for scale. Built only natively with -DQV_BENCHMARKS=ON.
#include <QuenvarMemory/FreeListPager.h>
#include <QuenvarMemory/LinearPager.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
    constexpr uint64_t KiB = 1024;
    constexpr uint64_t MiB = 1024 * KiB;

    struct Address
    {
        uint64_t offset = 0;
    };

    class EmptySpace
    {
    public:
        explicit EmptySpace(uint64_t) {}
        Address getOffsetPtr(size_t offset) const { return {offset}; }
    };

    struct Request
    {
        uint64_t size;
        uint64_t alignment;
    };

    // Sizes and alignments as the device gives them for placed resources: multiples of 64 KiB at 64 KiB,
    // some at 4 MiB, and odd sizes.
    std::vector<Request> requests(size_t count, unsigned int seed)
    {
        std::mt19937_64 random(seed);
        std::vector<Request> result(count);
        for (Request& request : result)
            switch (random() % 4)
            {
            case 0:
            case 1: request = {(1 + random() % 16) * 64 * KiB, 64 * KiB}; break;
            case 2: request = {(1 + random() % 16) * 64 * KiB, 4 * MiB}; break;
            default: request = {1 + random() % (256 * KiB), 256}; break;
            }
        return result;
    }

    std::vector<size_t> picks(size_t count, size_t range, unsigned int seed)
    {
        std::mt19937_64 random(seed);
        std::vector<size_t> result(count);
        for (size_t& pick : result)
            pick = static_cast<size_t>(random() % range);
        return result;
    }

    constexpr size_t patternLength = 1 << 16;

    // One iteration: free a live block chosen at random, allocate a new one in its place.
    void FreeListPagerAllocateFree(benchmark::State& state)
    {
        const size_t live = static_cast<size_t>(state.range(0));
        qvMemory::FreeListPager<Address, EmptySpace> pager(64 * MiB);
        const std::vector<Request> initial = requests(live, 1);
        std::vector<uint64_t> indices;
        indices.reserve(live);
        for (const Request& request : initial)
            indices.push_back(pager.allocate(request.size, request.alignment).index);
        const std::vector<Request> next = requests(patternLength, 2);
        const std::vector<size_t> victims = picks(patternLength, live, 3);
        size_t step = 0;
        for (auto _ : state)
        {
            const size_t at = step & (patternLength - 1);
            uint64_t& slot = indices[victims[at]];
            pager.free(slot);
            // Kept through a constant: this compiler mishandles the writable form of DoNotOptimize.
            const uint64_t index = pager.allocate(next[at].size, next[at].alignment).index;
            slot = index;
            benchmark::DoNotOptimize(index);
            ++step;
        }
        state.counters["pages"] = static_cast<double>(pager.getPageCount());
        state.counters["live"] = static_cast<double>(pager.getLiveCount());
    }
    BENCHMARK(FreeListPagerAllocateFree)->Arg(1000)->Arg(10000)->Arg(100000);

    // The same pattern on malloc and free; sizes divided by 1024 so that a hundred thousand live blocks fit
    // the machine's memory.
    void SystemAllocateFree(benchmark::State& state)
    {
        const size_t live = static_cast<size_t>(state.range(0));
        const std::vector<Request> initial = requests(live, 1);
        std::vector<void*> blocks;
        blocks.reserve(live);
        for (const Request& request : initial)
            blocks.push_back(std::malloc(request.size / 1024 + 1));
        const std::vector<Request> next = requests(patternLength, 2);
        const std::vector<size_t> victims = picks(patternLength, live, 3);
        size_t step = 0;
        for (auto _ : state)
        {
            const size_t at = step & (patternLength - 1);
            void*& slot = blocks[victims[at]];
            std::free(slot);
            void* const block = std::malloc(next[at].size / 1024 + 1);
            slot = block;
            benchmark::DoNotOptimize(block);
            ++step;
        }
        for (void* block : blocks)
            std::free(block);
    }
    BENCHMARK(SystemAllocateFree)->Arg(1000)->Arg(10000)->Arg(100000);

    // One iteration: a frame of 10,000 constant blocks, then the reset that starts the next frame.
    void LinearPagerFrame(benchmark::State& state)
    {
        qvMemory::LinearPager<Address, EmptySpace> pager(64 * KiB);
        std::mt19937 random(4);
        std::vector<uint64_t> sizes(10000);
        for (uint64_t& size : sizes)
            size = 16 + random() % 1024;
        for (auto _ : state)
        {
            for (uint64_t size : sizes)
                benchmark::DoNotOptimize(pager.allocate(size));
            pager.reset();
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
        state.counters["pages"] = static_cast<double>(pager.getPageCount());
    }
    BENCHMARK(LinearPagerFrame);
}
