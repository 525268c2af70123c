#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>

namespace qvGraphics
{
    // Below this many bytes a copy into API memory stays on the calling thread.
    constexpr size_t SHARED_COPY_MIN_BYTES = size_t(1) << 20;

    // Copies `size` bytes, on the renderer's workers as well as the calling thread when the copy is large: a
    // freshly mapped API buffer is mostly page faults, which one thread takes one after another. Returns once
    // every byte is copied. The ranges must not overlap.
    QV_GRAPHICS_API void copyOnWorkers(void* to, const void* from, size_t size);
}
