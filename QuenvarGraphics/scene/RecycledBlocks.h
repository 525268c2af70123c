#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>

namespace qvGraphics
{
    // Storage for lists that are built, read once and dropped every frame (baked render commands). A large
    // block given back is kept for the next list of about its size instead of returning to the system: fresh
    // pages cost a fault each on first touch, which under some platforms' heaps (Wine's) made copying a list
    // of ten thousand commands take a millisecond. Small blocks go straight to the heap, which reuses them.
    // Safe to use from any thread.
    namespace recycledBlocks
    {
        // Blocks of at least this many bytes are recycled.
        constexpr size_t RECYCLED_SIZE = 64 * 1024;
        // Blocks kept at most; beyond that the oldest goes back to the heap.
        constexpr size_t KEPT_BLOCKS = 8;

        // At least `bytes` bytes, aligned for any standard type; given back with the same byte count.
        QV_GRAPHICS_API void* take(size_t bytes);
        QV_GRAPHICS_API void give(void* block, size_t bytes);
        QV_GRAPHICS_API size_t getKeptCount();
        // Returns every kept block to the heap.
        QV_GRAPHICS_API void releaseKept();
    }

    // A standard allocator over the recycled blocks.
    template <class T>
    struct RecycledAllocator
    {
        using value_type = T;

        RecycledAllocator() = default;
        template <class U>
        RecycledAllocator(const RecycledAllocator<U>&) noexcept
        {
        }

        T* allocate(size_t count) { return static_cast<T*>(recycledBlocks::take(count * sizeof(T))); }
        void deallocate(T* block, size_t count) noexcept { recycledBlocks::give(block, count * sizeof(T)); }

        template <class U>
        bool operator==(const RecycledAllocator<U>&) const noexcept
        {
            return true;
        }
        template <class U>
        bool operator!=(const RecycledAllocator<U>&) const noexcept
        {
            return false;
        }
    };
}
