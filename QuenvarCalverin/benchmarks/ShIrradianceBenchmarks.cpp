// The CPU work of the irradiance computation, from slice copies to output buffers, for a 6 × 256 × 256 cube
// map, beside one memcpy of the same bytes. The computation takes its slice copies over and writes its output
// over them, so every round hands it fresh copies, made (and the last round's output freed) outside the
// timing: in use the copies come straight from the texture's map. The copy into freshly allocated buffers
// shows what first writes into new memory cost, which that saves. Wall time: the computation shares its
// work out among helper threads; the CPU time of all of them beside it.

#include <QuenvarCalverin/ShIrradiance.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
    constexpr unsigned int SIDE = 256;

    std::vector<qvCalverin::TextureSliceCopy> cubeSlices(unsigned int elementSize, bool half)
    {
        std::vector<qvCalverin::TextureSliceCopy> slices(6);
        for (unsigned int face = 0; face < 6; ++face)
        {
            qvCalverin::TextureSliceCopy& slice = slices[face];
            slice.rowPitch = SIDE * 4 * elementSize;
            slice.byteSize = slice.depthPitch = slice.rowPitch * SIDE;
            slice.bytes.resize(slice.byteSize);
            for (unsigned int texel = 0; texel < SIDE * SIDE; ++texel)
                for (unsigned int c = 0; c < 4; ++c)
                {
                    const float value = 0.1f * float(face) + 0.001f * float((texel + c) % 97);
                    if (half)
                    {
                        const uint16_t encoded = qvMaths::FloatEncoder::floatToHalf(value);
                        std::memcpy(&slice.bytes[(texel * 4 + c) * 2], &encoded, 2);
                    }
                    else
                        std::memcpy(&slice.bytes[(texel * 4 + c) * 4], &value, 4);
                }
        }
        return slices;
    }

    void irradiance(benchmark::State& state, unsigned int elementSize, qvCalverin::ShElement element)
    {
        const auto slices = cubeSlices(elementSize, element == qvCalverin::ShElement::HALF);
        std::vector<qvMemory::Buffer> outputs;
        // The CPU time of every thread of the process, steadier than the wall time on a shared machine.
        double cpuSeconds = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            outputs.clear();
            std::vector<qvCalverin::TextureSliceCopy> copies = slices;
            state.ResumeTiming();
            const std::clock_t start = std::clock();
            outputs = qvCalverin::computeShIrradianceCube({SIDE, SIDE, 4, 1.0}, std::move(copies), element);
            cpuSeconds += double(std::clock() - start) / CLOCKS_PER_SEC;
            benchmark::DoNotOptimize(outputs.data());
        }
        state.counters["all_threads_cpu_ms"] =
            benchmark::Counter(cpuSeconds * 1e3 / double(state.iterations()));
    }

    void copyOf(benchmark::State& state, unsigned int elementSize)
    {
        const auto slices = cubeSlices(elementSize, elementSize == 2);
        std::vector<unsigned char> destination(slices[0].byteSize * 6);
        for (auto _ : state)
        {
            for (unsigned int face = 0; face < 6; ++face)
                std::memcpy(destination.data() + face * slices[face].byteSize, slices[face].bytes.getData(),
                            slices[face].byteSize);
            benchmark::DoNotOptimize(destination.data());
        }
    }

    void copyIntoFreshBuffers(benchmark::State& state, unsigned int elementSize)
    {
        const auto slices = cubeSlices(elementSize, elementSize == 2);
        for (auto _ : state)
        {
            std::vector<qvMemory::Buffer> outputs;
            for (const qvCalverin::TextureSliceCopy& slice : slices)
            {
                outputs.emplace_back(slice.byteSize);
                std::memcpy(outputs.back().getData(), slice.bytes.getData(), slice.byteSize);
            }
            benchmark::DoNotOptimize(outputs.data());
        }
    }

    void Irradiance_R32G32B32A32_FLOAT(benchmark::State& state) { irradiance(state, 4, qvCalverin::ShElement::FLOAT32); }
    void Irradiance_R16G16B16A16_FLOAT(benchmark::State& state) { irradiance(state, 2, qvCalverin::ShElement::HALF); }
    void Memcpy_R32G32B32A32_FLOAT(benchmark::State& state) { copyOf(state, 4); }
    void Memcpy_R16G16B16A16_FLOAT(benchmark::State& state) { copyOf(state, 2); }
    void MemcpyIntoFreshBuffers_R32G32B32A32_FLOAT(benchmark::State& state) { copyIntoFreshBuffers(state, 4); }
    void MemcpyIntoFreshBuffers_R16G16B16A16_FLOAT(benchmark::State& state) { copyIntoFreshBuffers(state, 2); }
}

BENCHMARK(Irradiance_R32G32B32A32_FLOAT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memcpy_R32G32B32A32_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyIntoFreshBuffers_R32G32B32A32_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK(Irradiance_R16G16B16A16_FLOAT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memcpy_R16G16B16A16_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyIntoFreshBuffers_R16G16B16A16_FLOAT)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
