// Normal and tangent generation on 1,000,000 indexed triangles, against memcpy moving as many bytes as the
// generation must read (positions, uvs, indices) and write (three floats a vertex) once. The MeshUtils calls
// share the work with the renderer's workers; OnThreads/N runs the same generation on N threads of a kept pool.
#include "BenchmarkModels.h"

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/meshes/MeshAttributeKernels.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/ThreadPool.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

using namespace qvGraphicsBenchmarks;

namespace
{
    struct Inputs
    {
        Grid grid = makeGrid(1000, 500);
        qvGraphics::AttributeGenerationInfo info;
        qvGraphics::AttributeGenerationOutput output;

        Inputs()
        {
            info._positionData = {reinterpret_cast<unsigned char*>(grid.positions.data()), grid.positions.size() * 4};
            info._texCoordData = {reinterpret_cast<unsigned char*>(grid.texCoords.data()), grid.texCoords.size() * 4};
            info._indexData = {reinterpret_cast<unsigned char*>(grid.indices.data()), grid.indices.size() * 4};
            info._positionAttribute._format = qvGraphics::R32G32B32_FLOAT;
            info._texCoordAttribute._format = qvGraphics::R32G32_FLOAT;
            output._buffer = qvMemory::Buffer(grid.positions.size() * 4);
            output._format = qvGraphics::R32G32B32_FLOAT;
        }

        // Bytes read and written once by each generation.
        size_t normalTraffic() const { return info._positionData.getSize() + info._indexData.getSize() + output._buffer.getSize(); }
        size_t tangentTraffic() const { return normalTraffic() + info._texCoordData.getSize(); }
    };

    Inputs& inputs()
    {
        // Large generations borrow the renderer's workers, which the renderer makes when it starts.
        qvGraphics::AsyncWorker::getInstance();
        static Inputs shared;
        return shared;
    }

    void memcpyTraffic(benchmark::State& state, size_t traffic)
    {
        // A copy of n bytes reads n and writes n.
        const size_t bytes = traffic / 2;
        std::vector<unsigned char> from(bytes, 1), to(bytes);
        for (auto _ : state)
        {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }

    // Wall time: large meshes are generated on several threads, whose work the calling thread's processor
    // time would not show.
    double seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Each iteration times the copy and the generation back to back, so that both see the same load on a
    // shared machine; the counter is the median of the iterations' ratios.
    template <class Generate>
    void ratioToMemcpy(benchmark::State& state, size_t traffic, Generate generate)
    {
        const size_t bytes = traffic / 2;
        std::vector<unsigned char> from(bytes, 1), to(bytes);
        std::vector<double> ratios;
        for (auto _ : state)
        {
            const double start = seconds();
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            const double copied = seconds();
            generate();
            benchmark::ClobberMemory();
            ratios.push_back((seconds() - copied) / (copied - start));
        }
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["xMemcpy"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    }

    void BM_Normals_RatioToMemcpy(benchmark::State& state)
    {
        Inputs& in = inputs();
        ratioToMemcpy(state, in.normalTraffic(), [&in] { qvGraphics::MeshUtils::computeNormals(in.info, in.output); });
    }

    void BM_Tangents_RatioToMemcpy(benchmark::State& state)
    {
        Inputs& in = inputs();
        ratioToMemcpy(state, in.tangentTraffic(), [&in] { qvGraphics::MeshUtils::computeTangents(in.info, in.output); });
    }

    void BM_Normals_Quenvar(benchmark::State& state)
    {
        Inputs& in = inputs();
        for (auto _ : state)
        {
            qvGraphics::MeshUtils::computeNormals(in.info, in.output);
            benchmark::DoNotOptimize(in.output._buffer.getData());
        }
    }

    void BM_Normals_Memcpy(benchmark::State& state) { memcpyTraffic(state, inputs().normalTraffic()); }

    void BM_Tangents_Quenvar(benchmark::State& state)
    {
        Inputs& in = inputs();
        for (auto _ : state)
        {
            qvGraphics::MeshUtils::computeTangents(in.info, in.output);
            benchmark::DoNotOptimize(in.output._buffer.getData());
        }
    }

    void BM_Tangents_Memcpy(benchmark::State& state) { memcpyTraffic(state, inputs().tangentTraffic()); }

    // The indexed float generation on a given number of threads (the first argument: the caller and the others
    // of a pool kept for the run), 1 being the one-pass loop that small meshes take, and with the widest lanes
    // the processor has or four (the second argument: 8 or 4): which of them wins, side by side in one run.
    template <class Attribute>
    void generateOnThreads(benchmark::State& state)
    {
        namespace kernels = qvGraphics::MeshAttributeKernels;
        using TexCoord = std::conditional_t<Attribute::READS_TEX_COORDS, kernels::FloatComponents, kernels::NoComponents>;
        Inputs& in = inputs();
        kernels::Streams s{};
        s.positions = in.info._positionData.getData();
        s.texCoords = in.info._texCoordData.getData();
        s.indices = in.info._indexData.getData();
        s.output = in.output._buffer.getData();
        s.positionStride = 12;
        s.texCoordStride = 8;
        s.outputStride = 12;
        s.vertexCount = uint32_t(in.grid.positions.size() / 3);
        s.indexCount = uint32_t(in.grid.indices.size());
        s.sign = 1.0f;
        const uint32_t threads = uint32_t(state.range(0));
        const bool eightLanes = kernels::eightLanesUsed();
        if (state.range(1) == 8 && !kernels::useEightLanes(true))
        {
            state.SkipWithError("no eight-lane path on this processor");
            return;
        }
        kernels::useEightLanes(state.range(1) == 8);
        qvTasks::ThreadPool pool(threads - 1);
        const kernels::AttributePasses passes(threads - 1, [&pool](std::function<void()> help) {
            pool.addTask(qvMemory::makeUnique<qvTasks::LambdaTask>(std::move(help)));
        });
        for (auto _ : state)
        {
            if (threads == 1)
                kernels::generateIndexed<Attribute, kernels::FloatOutput, kernels::FloatComponents, TexCoord, uint32_t>(
                    s, s.indexCount);
            else
                kernels::generateInPasses<Attribute, kernels::FloatOutput, kernels::FloatComponents, TexCoord, uint32_t>(
                    s, s.indexCount, passes);
            benchmark::DoNotOptimize(in.output._buffer.getData());
        }
        kernels::useEightLanes(eightLanes);
    }

    void BM_Normals_OnThreads(benchmark::State& state)
    {
        generateOnThreads<qvGraphics::MeshAttributeKernels::NormalVector>(state);
    }

    void BM_Tangents_OnThreads(benchmark::State& state)
    {
        generateOnThreads<qvGraphics::MeshAttributeKernels::TangentVector>(state);
    }
}

BENCHMARK(BM_Normals_Quenvar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Normals_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tangents_Quenvar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tangents_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals_RatioToMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tangents_RatioToMemcpy)->Unit(benchmark::kMillisecond);
static void threadsAndLanes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ArgNames({"threads", "lanes"})->ArgsProduct({{1, 2, 3, 4, 8}, {8, 4}});
}

BENCHMARK(BM_Normals_OnThreads)->Apply(threadsAndLanes);
BENCHMARK(BM_Tangents_OnThreads)->Apply(threadsAndLanes);
