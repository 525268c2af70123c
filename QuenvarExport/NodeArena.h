#pragma once

// Private to the export library.

#include <cstddef>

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

        static void* allocate(size_t size);
        static void release(void* block) noexcept;

    private:
        struct Slab;

        Slab* m_slab = nullptr;
        size_t m_next = 0;
        NodeArena* m_previous;
    };
}
