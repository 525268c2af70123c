/*
 * Carves the pieces of a tree from 32 KB chunks by moving a cursor forward, and gives pieces above
 * a quarter chunk a malloc block of their own. Both kinds start with the same header and hang in
 * lists of the arena. When the last reference goes, the arena puts its chunks on a process-wide
 * list guarded by a mutex, from which later arenas draw before they ask the heap. Dead memory is
 * poisoned for the address sanitizer on the way.
 */
#include <QuenvarExport/NodeArena.h>

#include <QuenvarMemory/Sanitizers.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(QV_ADDRESS_SANITIZER)
#  include <sanitizer/asan_interface.h>
#  define QV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#  define QV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// Both arguments are still evaluated, so parameters used only here count as used without the
// sanitizer.
#  define QV_POISON(address, size) ((void)(address), (void)(size))
#  define QV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace qvExport
{
    namespace
    {
        // Chunks are aligned to their size, so that a piece finds its chunk's header, and with it its arena,
        // by its address alone.
        constexpr size_t kChunkSize = 32 << 10;
        constexpr std::align_val_t kChunkAlignment{kChunkSize};
        // Chunks of dead arenas kept for the next trees (4 MB), so that reading file after file does not
        // fault in fresh pages for each.
        constexpr size_t kKeptChunks = 128;
    }

    struct NodeArena::Chunk
    {
        Chunk* next;
        NodeArena* arena;
        // Bytes available from data on, without the header.
        size_t size;
        // Keeps what follows the header aligned for any piece of a tree.
        alignas(16) unsigned char data[1];
    };

    namespace
    {
        struct KeptChunks
        {
            std::mutex lock;
            NodeArena::Chunk* first = nullptr;
            size_t count = 0;
        };

        KeptChunks& keptChunks()
        {
            static KeptChunks kept;
            return kept;
        }
    }

    void* heapAllocate(size_t size)
    {
        // malloc may answer null for zero bytes, which would pass for exhausted memory, so one
        // byte is asked for.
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
        return new NodeArena();
    }

    NodeArena& NodeArena::of(const void* piece)
    {
        // Clearing the low 15 bits gives the chunk's start: a piece at 0x11234 belongs to the
        // chunk at 0x10000.
        const uintptr_t chunk = reinterpret_cast<uintptr_t>(piece) & ~uintptr_t(kChunkSize - 1);
        return *reinterpret_cast<const Chunk*>(chunk)->arena;
    }

    // Gives back memory only. No destructor of a carved node runs here, so heap pieces hung below
    // such nodes must have been freed before.
    NodeArena::~NodeArena()
    {
        Chunk* chunk = m_chunks;
        {
            KeptChunks& kept = keptChunks();
            const std::lock_guard<std::mutex> guard(kept.lock);
            // With 126 chunks already kept, an arena of five adds two here and frees the other
            // three below, outside the lock.
            while (chunk != nullptr && kept.count < kKeptChunks)
            {
                Chunk* next = chunk->next;
                chunk->next = kept.first;
                kept.first = chunk;
                ++kept.count;
                // The header stays readable, since the kept list is linked through it.
                QV_POISON(chunk->data, chunk->size);
                chunk = next;
            }
        }
        while (chunk != nullptr)
        {
            Chunk* next = chunk->next;
            QV_UNPOISON(chunk, kChunkSize);
            ::operator delete(chunk, kChunkAlignment);
            chunk = next;
        }
        for (Chunk* chunk = m_large; chunk != nullptr;)
        {
            Chunk* next = chunk->next;
            QV_UNPOISON(chunk, offsetof(Chunk, data) + chunk->size);
            std::free(chunk);
            chunk = next;
        }
    }

    void* NodeArena::allocateSlowly(size_t size, size_t alignment)
    {
        // Above 8192 bytes. The cursor is left alone, so the current chunk goes on being filled
        // afterwards.
        if (size > kChunkSize / 4)
        {
            void* memory = std::malloc(offsetof(Chunk, data) + size);
            if (memory == nullptr)
                throw std::bad_alloc();
            Chunk* chunk = static_cast<Chunk*>(memory);
            chunk->next = m_large;
            chunk->arena = this;
            chunk->size = size;
            m_large = chunk;
            return chunk->data;
        }
        Chunk* chunk = nullptr;
        {
            KeptChunks& kept = keptChunks();
            const std::lock_guard<std::mutex> guard(kept.lock);
            if (kept.first != nullptr)
            {
                chunk = kept.first;
                kept.first = chunk->next;
                --kept.count;
            }
        }
        if (chunk != nullptr)
            QV_UNPOISON(chunk->data, chunk->size);
        else
            chunk = static_cast<Chunk*>(::operator new(kChunkSize, kChunkAlignment));
        // The unused tail of the previous chunk is given up until the arena dies.
        chunk->next = m_chunks;
        chunk->arena = this;
        chunk->size = kChunkSize - offsetof(Chunk, data);
        m_chunks = chunk;
        m_cursor = chunk->data;
        m_end = reinterpret_cast<unsigned char*>(chunk) + kChunkSize;
        // The chunk's data is aligned to 16, which serves every alignment asked for.
        (void)alignment;
        m_cursor = chunk->data + size;
        return chunk->data;
    }

    void NodeArena::release() noexcept
    {
        // The release half publishes this thread's writes, and the acquire half lets the thread
        // that deletes see those of every earlier holder.
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    void NodeArena::poison(const void* address, size_t size) noexcept
    {
        QV_POISON(address, size);
    }
}
