#pragma once

// Private to the export library.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qvExport
{
    // The memory of one read tree: nodes, names, strings and child arrays carved one after the other from
    // large chunks, and given back all at once. A read tree then costs a handful of allocations.
    //
    // Only the reader carves, on its own thread, while it builds the tree. The arena lives as long as any
    // child block that holds a reference to it (NodeChildren.h says which do); the last one to go frees
    // it, on whatever thread.
    //
    // While no heap piece has been hung into the arena's nodes (the tree as read, or changed only by
    // setting numbers and deleting members), the arena is pristine: nothing below its nodes needs freeing,
    // and a dying subtree is not walked at all.
    class NodeArena
    {
    public:
        // A new arena holding one reference, the caller's.
        static NodeArena* create();
        // The arena of a node or block carved from one.
        static NodeArena& of(const void* piece);

        NodeArena(const NodeArena&) = delete;
        NodeArena& operator=(const NodeArena&) = delete;

        // Bytes aligned to `alignment` (a power of two up to 16), valid until the arena is freed. Pieces
        // of more than a quarter chunk get a block of their own; of() cannot find their arena.
        void* allocate(size_t size, size_t alignment)
        {
            // Most pieces fit the current chunk: that path stays inline in the reader's loop.
            const uintptr_t at = (reinterpret_cast<uintptr_t>(m_cursor) + (alignment - 1)) & ~uintptr_t(alignment - 1);
            if (m_cursor != nullptr && at <= reinterpret_cast<uintptr_t>(m_end) &&
                size <= reinterpret_cast<uintptr_t>(m_end) - at)
            {
                m_cursor = reinterpret_cast<unsigned char*>(at + size);
                return reinterpret_cast<void*>(at);
            }
            return allocateSlowly(size, alignment);
        }
        template <class T>
        T* allocateArray(size_t count)
        {
            return static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
        }

        void addReference() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
        // Frees the arena with its last reference.
        void release() noexcept;

        bool isPristine() const noexcept { return m_pristine.load(std::memory_order_relaxed); }
        // Called before a heap piece, or a block holding a reference, goes below a node of the arena.
        void markChanged() noexcept { m_pristine.store(false, std::memory_order_relaxed); }

        // A dead piece of a living arena stays unreadable to the address sanitizer, as a freed block would.
        static void poison(const void* address, size_t size) noexcept;

        struct Chunk;

    private:
        NodeArena() = default;
        ~NodeArena();
        // In a new chunk, or a block of its own.
        void* allocateSlowly(size_t size, size_t alignment);

        Chunk* m_chunks = nullptr;
        Chunk* m_large = nullptr;
        unsigned char* m_cursor = nullptr;
        unsigned char* m_end = nullptr;
        std::atomic<size_t> m_references{1};
        std::atomic<bool> m_pristine{true};
    };

    // Blocks of the heap for the pieces made outside the reader; they throw std::bad_alloc when none is left.
    void* heapAllocate(size_t size);
    void heapFree(void* block) noexcept;
}
