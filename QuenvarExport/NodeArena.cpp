#include <QuenvarExport/NodeArena.h>

#include <QuenvarExport/Node.h>

#include <atomic>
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
        // Each block starts with the slab that owns it (null for a block of its own), padded to 16 bytes
        // so that the node behind it keeps the heap's alignment.
        constexpr size_t kHeader = 16;
        constexpr size_t kBlockSize = kHeader + NodeArena::kSlabPayload;
        constexpr size_t kBlocksPerSlab = 256;

        thread_local NodeArena* t_active = nullptr;
    }

    struct NodeArena::Slab
    {
        // One count per block not yet freed plus one for the carving arena; the arena counts every block
        // up front and gives back the ones it never carved, so that carving needs no atomic operation.
        std::atomic<size_t> users;

        unsigned char* block(size_t index)
        {
            return reinterpret_cast<unsigned char*>(this) + kHeader + index * kBlockSize;
        }

        void drop(size_t count = 1) noexcept
        {
            if (users.fetch_sub(count, std::memory_order_acq_rel) != count)
                return;
            QV_UNPOISON(this, kHeader + kBlocksPerSlab * kBlockSize);
            this->~Slab();
            std::free(this);
        }
    };

    static_assert(sizeof(void*) <= kHeader, "block header too small");
    static_assert(sizeof(Node) <= NodeArena::kSlabPayload, "a node must fit a slab block");

    NodeArena::NodeArena()
    : m_previous(t_active)
    {
        t_active = this;
    }

    NodeArena::~NodeArena()
    {
        t_active = m_previous;
        if (m_slab != nullptr)
            m_slab->drop(kBlocksPerSlab - m_next + 1);
    }

    void* NodeArena::allocate(size_t size)
    {
        NodeArena* arena = t_active;
        if (arena == nullptr || size > kSlabPayload)
        {
            void* own = std::malloc(kHeader + size);
            if (own == nullptr)
                throw std::bad_alloc();
            *static_cast<Slab**>(own) = nullptr;
            return static_cast<unsigned char*>(own) + kHeader;
        }
        if (arena->m_slab == nullptr || arena->m_next == kBlocksPerSlab)
        {
            void* memory = std::malloc(kHeader + kBlocksPerSlab * kBlockSize);
            if (memory == nullptr)
                throw std::bad_alloc();
            Slab* slab = new (memory) Slab{{kBlocksPerSlab + 1}};
            if (arena->m_slab != nullptr)
                arena->m_slab->drop(1);
            arena->m_slab = slab;
            arena->m_next = 0;
        }
        Slab* slab = arena->m_slab;
        unsigned char* block = slab->block(arena->m_next++);
        *reinterpret_cast<Slab**>(block) = slab;
        return block + kHeader;
    }

    void NodeArena::release(void* node) noexcept
    {
        if (node == nullptr)
            return;
        unsigned char* block = static_cast<unsigned char*>(node) - kHeader;
        Slab* slab = *reinterpret_cast<Slab**>(block);
        if (slab == nullptr)
        {
            std::free(block);
            return;
        }
        // A dead node inside a living slab stays unreadable to the sanitizer, as a freed block would.
        QV_POISON(block, kBlockSize);
        slab->drop();
    }
}
