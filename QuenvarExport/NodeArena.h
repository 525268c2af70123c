#pragma once

// Private to the export library.

#include <cstddef>
#include <new>

namespace qvExport
{
    // Where nodes come from. While an arena is active on a thread, the nodes made there are carved from
    // shared slabs instead of one heap block each: reading a large file then costs a few allocations per
    // thousand nodes, and dropping its tree a few frees. A slab goes back to the heap when its last node
    // dies, on whatever thread; nodes made with no arena active get a block of their own.
    class NodeArena
    {
    public:
        NodeArena();
        ~NodeArena();
        NodeArena(const NodeArena&) = delete;
        NodeArena& operator=(const NodeArena&) = delete;

        // Blocks up to kSlabPayload bytes come from the active arena's slab; larger ones, and all blocks
        // made with no arena active, come from the heap. release takes either kind.
        static constexpr size_t kSlabPayload = 64;
        static void* allocate(size_t size);
        static void release(void* block) noexcept;

    private:
        struct Slab;

        Slab* m_slab = nullptr;
        size_t m_next = 0;
        NodeArena* m_previous;
    };

    // Standard allocator over the arena, for the small arrays that hold a node's members and elements.
    template <class T>
    struct ArenaAllocator
    {
        using value_type = T;

        ArenaAllocator() = default;
        template <class U>
        ArenaAllocator(const ArenaAllocator<U>&) noexcept
        {
        }

        T* allocate(size_t count)
        {
            if (count > size_t(-1) / 2 / sizeof(T))
                throw std::bad_alloc();
            return static_cast<T*>(NodeArena::allocate(count * sizeof(T)));
        }
        void deallocate(T* block, size_t) noexcept { NodeArena::release(block); }

        template <class U>
        bool operator==(const ArenaAllocator<U>&) const noexcept
        {
            return true;
        }
        template <class U>
        bool operator!=(const ArenaAllocator<U>&) const noexcept
        {
            return false;
        }
    };
}
