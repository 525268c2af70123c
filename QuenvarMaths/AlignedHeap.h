#pragma once

#include <QuenvarMaths/MathsApi.h>

#include <cstddef>

namespace qvMaths
{
    // The platform's aligned heap: _aligned_malloc on Windows, an aligned allocation natively.
    class QV_MATHS_API AlignedHeap
    {
    public:
        // Null when the block cannot be had; alignment is a power of two.
        static void* allocate(size_t size, size_t alignment);
        // Releases a block from allocate; null is ignored.
        static void release(void* block);
    };
}
