#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>
#include <cstdint>

// The attribute kernels' accumulation and normalisation eight triangles or vertices at a time, on processors
// with AVX: the same IEEE operations lane by lane as four at a time and one at a time (true square roots and
// divisions, no fused multiply-add), and the sums taken in the triangles' order, so the bits are the same.
// Built apart with AVX enabled; the portable code calls it only where the processor and the system have it.
namespace qvGraphics::MeshAttributeKernels
{
    struct Streams;
    struct PaddedSum;

    enum class EightLaneVector
    {
        NORMAL,
        BINORMAL,
        TANGENT
    };

    // Whether the eight-lane paths run: where AVX is usable, unless turned off (tests compare both paths).
    QV_GRAPHICS_API bool eightLanesUsed();
    // On only where AVX is usable; returns whether the paths are used now.
    QV_GRAPHICS_API bool useEightLanes(bool on);

    // Adds the signed vectors of the triangles from index `t` to `end` eight at a time, in their order, to
    // the padded sums (`s.output`) of the vertices from `first` up to `last` (every vertex: 0 and the vertex
    // count), and returns the first index left for the narrower loops. `wideIndices`: 32-bit indices, else
    // 16-bit.
    QV_GRAPHICS_API uint32_t accumulateEightAtATime(EightLaneVector vector, bool wideIndices, const Streams& s,
                                                    uint32_t first, uint32_t last, uint32_t t, uint32_t end);

    // Normalises the padded sums eight at a time into the three floats `stride` apart from `output`, and
    // returns how many it did (a multiple of eight); the rest are left to the narrower loop.
    QV_GRAPHICS_API uint32_t normalizeSumsEightAtATime(const PaddedSum* sums, unsigned char* output, uint32_t count,
                                                       size_t stride);
}
