#include <QuenvarExport/NodeArena.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#  include <sanitizer/asan_interface.h>
#  define QV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#  define QV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#  define QV_POISON(address, size) ((void)(address), (void)(size))
#  define QV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace qvExport
{
    namespace
    {
        // Chunks double from the first size up to the last, so that a small file costs one allocation and
        // a large one a few dozen, without reserving much more than the tree needs.
        constexpr size_t kFirstChunk = 16 << 10;
        constexpr size_t kLargestChunk = 1 << 20;
    }

    struct NodeArena::Chunk
    {
        Chunk* next;
        size_t size;
        // Keeps what follows the header aligned for any piece of a tree.
        alignas(16) unsigned char data[1];
    };

    void* heapAllocate(size_t size)
    {
        void* block = std::malloc(size != 0 ? size : 1);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }

    void heapFree(void* block) noexcept
    {
        std::free(block);
    }

    NodeArena* NodeArena::create()
    {
        NodeArena* arena = new NodeArena();
        arena->m_nextChunkSize = kFirstChunk;
        return arena;
    }

    NodeArena::~NodeArena()
    {
        for (Chunk* chunk = m_chunks; chunk != nullptr;)
        {
            Chunk* next = chunk->next;
            QV_UNPOISON(chunk->data, chunk->size);
            std::free(chunk);
            chunk = next;
        }
    }

    void* NodeArena::allocate(size_t size, size_t alignment)
    {
        uintptr_t at = (reinterpret_cast<uintptr_t>(m_cursor) + (alignment - 1)) & ~uintptr_t(alignment - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_end);
        if (m_cursor == nullptr || at > end || size > end - at)
        {
            size_t chunkSize = m_nextChunkSize;
            while (chunkSize < size)
                chunkSize *= 2;
            if (m_nextChunkSize < kLargestChunk)
                m_nextChunkSize *= 2;
            void* memory = std::malloc(offsetof(Chunk, data) + chunkSize);
            if (memory == nullptr)
                throw std::bad_alloc();
            Chunk* chunk = static_cast<Chunk*>(memory);
            chunk->next = m_chunks;
            chunk->size = chunkSize;
            m_chunks = chunk;
            m_cursor = chunk->data;
            m_end = chunk->data + chunkSize;
            at = reinterpret_cast<uintptr_t>(m_cursor);
        }
        m_cursor = reinterpret_cast<unsigned char*>(at + size);
        return reinterpret_cast<void*>(at);
    }

    void NodeArena::release() noexcept
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    void NodeArena::poison(const void* address, size_t size) noexcept
    {
        QV_POISON(address, size);
    }
}
