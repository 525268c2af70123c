#pragma once

// Private to the export library.

#include <atomic>
#include <cstddef>

namespace qvExport
{
    // The memory of one read tree: nodes, names, strings and child arrays carved one after the other from
    // a few large chunks, and given back all at once. A read tree then costs a handful of allocations, and
    // dropping it a walk that frees nothing but the chunks.
    //
    // Only the reader carves, on its own thread, while it builds the tree. The arena lives as long as any
    // child block that holds a reference to it (NodeChildren.h says which do); the last one to go frees
    // it, on whatever thread.
    class NodeArena
    {
    public:
        // A new arena holding one reference, the caller's.
        static NodeArena* create();

        NodeArena(const NodeArena&) = delete;
        NodeArena& operator=(const NodeArena&) = delete;

        // Bytes aligned to `alignment` (a power of two up to 16), valid until the arena is freed.
        void* allocate(size_t size, size_t alignment);
        template <class T>
        T* allocateArray(size_t count)
        {
            return static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
        }

        void addReference() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
        // Frees the arena with its last reference.
        void release() noexcept;

        // A dead piece of a living arena stays unreadable to the address sanitizer, as a freed block would.
        static void poison(const void* address, size_t size) noexcept;

    private:
        struct Chunk;

        NodeArena() = default;
        ~NodeArena();

        Chunk* m_chunks = nullptr;
        unsigned char* m_cursor = nullptr;
        unsigned char* m_end = nullptr;
        size_t m_nextChunkSize;
        std::atomic<size_t> m_references{1};
    };

    // Blocks of the heap for the pieces made outside the reader; they throw std::bad_alloc when none is left.
    void* heapAllocate(size_t size);
    void heapFree(void* block) noexcept;
}
