// Whole-image conversions of a 4096 x 4096 image against memcpy of the output's byte count, in one run.
#include <QuenvarImages/ConversionUtils.h>

#include "PatternImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace qvImages;

namespace
{
    constexpr unsigned int kSize = 4096;

    Image makeImage(PIXEL_FORMAT format) { return qvImagesBenchmarks::makePatternImage(format, kSize, 12); }

    AlignmentDescriptor packed()
    {
        AlignmentDescriptor layout{};
        layout.rowAlignment = 1;
        layout.pixelAlignment = 1;
        return layout;
    }

    void convert(benchmark::State& state, PIXEL_FORMAT from, PIXEL_FORMAT to)
    {
        const Image source = makeImage(from);
        const ImageView view(source);
        size_t bytes = 0;
        for (auto _ : state)
        {
            Image out = ConversionUtils::convertImage(view, to, packed());
            bytes = out.getDataByteSize();
            benchmark::DoNotOptimize(out.getDataPtr());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    }

    // The reference: a fresh zero-filled block of the output's size (as every conversion allocates one)
    // filled by memcpy.
    void copy(benchmark::State& state, size_t outputBytes)
    {
        std::vector<unsigned char> source(outputBytes, 3);
        for (auto _ : state)
        {
            qvMemory::Buffer out(outputBytes);
            std::memcpy(out.getData(), source.data(), outputBytes);
            benchmark::DoNotOptimize(out.getData());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * outputBytes));
    }
}

// Every conversion to a format registered before the copy of that format's size: the comparison pairs a
// copy with the conversions just before it.
BENCHMARK_CAPTURE(convert, Rgb8ToRgba8, RGB8, RGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, Bgra8ToRgba8, BGRA8, RGBA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, MemcpyRgba8, size_t(kSize) * kSize * 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, Rgba8ToYuv420, RGBA8, YUV420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, MemcpyYuv420, size_t(kSize) * 3 * (kSize + kSize))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, Yuv420ToRgb8, YUV420, RGB8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, MemcpyRgb8, size_t(kSize) * kSize * 3)->Unit(benchmark::kMillisecond);
