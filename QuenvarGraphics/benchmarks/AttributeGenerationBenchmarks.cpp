// Normal and tangent generation on 1,000,000 indexed triangles, against memcpy moving as many bytes as the
// generation must read (positions, uvs, indices) and write (three floats a vertex) once.
#include "BenchmarkModels.h"

#include <QuenvarGraphics/MeshUtils.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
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

    // Processor time of this thread: on a crowded machine a run longer than a scheduling slice waits for
    // the processor, which wall time would charge to it.
    double threadSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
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
            const double start = threadSeconds();
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            const double copied = threadSeconds();
            generate();
            benchmark::ClobberMemory();
            ratios.push_back((threadSeconds() - copied) / (copied - start));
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
}

BENCHMARK(BM_Normals_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tangents_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tangents_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals_RatioToMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tangents_RatioToMemcpy)->Unit(benchmark::kMillisecond);
