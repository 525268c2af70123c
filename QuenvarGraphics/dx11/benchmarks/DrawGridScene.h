#pragma once

// The scene every render-queue benchmark draws, on each back-end and in each plain loop alike: many draws of
// one small triangle with per-draw instance data (an offset on a 16 x 16 grid), in instance buffers of the
// shader's maximum instances each. Each triangle covers a few pixels of a 64 x 64 target, so the software
// rasteriser under Wine stays out of the way.

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvBenchmarks
{
    using Offset = std::array<float, 4>;

    inline const char* const offsetVertex =
        "cbuffer Shift : register(b0) { float4 shift; };\n"
        "struct VertexInput { float3 position : POSITION; float4 offset : INSTANCE_OFFSET; };\n"
        "float4 main(VertexInput input) : SV_POSITION { return float4(input.position + input.offset.xyz + shift.xyz, 1.0); }\n";
    inline const char* const whitePixel = "float4 main() : SV_TARGET { return float4(1.0, 1.0, 1.0, 1.0); }\n";

    // About two by two pixels of the target, counter-clockwise as every back-end's default raster state draws it.
    inline const std::vector<float> trianglePositions = {-0.03f, -0.03f, 0.5f, 0.03f, -0.03f, 0.5f, 0.f, 0.03f, 0.5f};
    inline const std::vector<uint16_t> triangleIndices = {0, 1, 2};
    constexpr unsigned int instancesPerBuffer = 256;
    constexpr unsigned int offsetStride = sizeof(Offset);

    // Draw i on a 16 x 16 grid over the target, so that every frame lights the same pixels on every path.
    inline std::vector<Offset> gridOffsets(unsigned int count)
    {
        std::vector<Offset> offsets(count);
        for (unsigned int i = 0; i < count; ++i)
            offsets[i] = {-0.9f + 0.12f * float(i % 16), -0.9f + 0.12f * float(i / 16 % 16), 0.f, 0.f};
        return offsets;
    }

    // Writes the entities' offsets in the order the frame walks them, as the plain loops read their arrays.
    class GridSlot : public qvGraphics::ShaderInstanceCustomSlot
    {
    public:
        explicit GridSlot(const std::vector<Offset>& offsets) : _first(offsets.data()), _end(offsets.data() + offsets.size()), _next(_first)
        {
            _semanticName = "INSTANCE_OFFSET";
        }
        unsigned int getDataByteSize() override { return offsetStride; }
        void fillDataBuffer(qvGraphics::Entity*, void* destination) override
        {
            std::memcpy(destination, _next, offsetStride);
            ++_next;
            if (_next == _end)
                _next = _first;
        }

    private:
        const Offset* const _first;
        const Offset* const _end;
        const Offset* _next;
    };

    // The back-end the main system runs for the benchmark being measured: a benchmark of the other back-end
    // stops it (and whatever its benchmarks made on it) and starts its own, as only one main system lives at a
    // time. Interleaved repetitions pay a device start outside the timed part.
    struct BenchmarkBackEnd
    {
        bool (*start)();
        void (*stop)();
    };
    struct RunningBackEnd
    {
        const BenchmarkBackEnd* backEnd = nullptr;
        bool started = false;
    };
    inline RunningBackEnd& runningBackEnd()
    {
        static RunningBackEnd running;
        return running;
    }
    inline void stopBackEnd()
    {
        RunningBackEnd& running = runningBackEnd();
        if (running.backEnd != nullptr)
            running.backEnd->stop();
        running = {};
    }
    inline bool useBackEnd(const BenchmarkBackEnd& wanted)
    {
        if (runningBackEnd().backEnd == &wanted)
            return runningBackEnd().started;
        stopBackEnd();
        runningBackEnd() = {&wanted, wanted.start()};
        return runningBackEnd().started;
    }
}
