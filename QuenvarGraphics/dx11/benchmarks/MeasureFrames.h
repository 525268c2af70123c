#pragma once

#include "FrameClock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace qvBenchmarks
{
    inline const FrameClock& frameClock()
    {
        static const FrameClock clock;
        return clock;
    }

    // Runs one frame per iteration, up to its submission, then lets the device go idle outside the timed part
    // (settle), so that no frame waits on the one before. Besides the library's own columns it reports per frame
    // the submitting thread's CPU time (cpu_us, from a precise clock where there is one) and the wall time
    // (wall_us), both read around the frame alone: the library's thread times come in 10 ms ticks under Wine.
    template <class Frame, class Settle>
    void measureFrames(benchmark::State& state, Frame frame, Settle settle)
    {
        const FrameClock& clock = frameClock();
        int64_t cpu = 0;
        int64_t wall = 0;
        for (auto _ : state)
        {
            const int64_t cpuStart = clock.threadCpuNanoseconds();
            const int64_t wallStart = clock.wallNanoseconds();
            frame();
            wall += clock.wallNanoseconds() - wallStart;
            cpu += clock.threadCpuNanoseconds() - cpuStart - clock.cpuOverheadNanoseconds();
            state.PauseTiming();
            settle();
            state.ResumeTiming();
        }
        state.counters["cpu_us"] = benchmark::Counter(double(cpu) * 1e-3, benchmark::Counter::kAvgIterations);
        state.counters["wall_us"] = benchmark::Counter(double(wall) * 1e-3, benchmark::Counter::kAvgIterations);
        state.counters["precise_cpu"] = clock.isPrecise() ? 1.0 : 0.0;
    }
}
