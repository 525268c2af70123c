/*
 * Manages a single heap block from malloc or calloc, so that free can release it whether it was
 * allocated here, adopted through createAndTakeMemory or handed out by relinquishDataOwnership.
 * Operations that change the size allocate and fill a new block before freeing the old one, so a
 * std::bad_alloc leaves the contents untouched. An empty Buffer is kept as a null pointer with
 * size 0, and zero sizes are therefore handled before any allocation.
 */
#include <QuenvarMemory/Buffer.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qvMemory
{
    namespace
    {
        // Large blocks (whole images) are backed by huge pages where the system offers them on request:
        // faulting in 4 KiB pages one by one costs more than decoding into them. A hint only; the block
        // stays an ordinary heap block that free releases.
        void adviseLargeBlock(void* block, size_t size)
        {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            constexpr size_t hugePage = size_t(2) << 20;
            if (size < 4 * hugePage)
                return;
            // The start is rounded up and the end down to 2 MiB boundaries, so the hint covers
            // only whole huge pages inside the block and never neighbouring heap memory. A block
            // of 8 MiB at address 3 MiB is advised from 4 to 10 MiB.
            const size_t start = (reinterpret_cast<size_t>(block) + hugePage - 1) & ~(hugePage - 1);
            const size_t end = (reinterpret_cast<size_t>(block) + size) & ~(hugePage - 1);
            if (end > start)
                madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
            (void)block;
            (void)size;
#endif
        }

        // The bytes are uninitialised; callers fill them or pass that state on, as resize does for
        // its new tail.
        unsigned char* allocateBytes(size_t size)
        {
            void* block = std::malloc(size);
            if (block == nullptr)
                throw std::bad_alloc();
            adviseLargeBlock(block, size);
            return static_cast<unsigned char*>(block);
        }
    }

    Buffer::Buffer(size_t size)
    {
        if (size == 0)
            return;
        // calloc hands the bytes out as zeros, unlike allocateBytes.
        void* block = std::calloc(size, 1);
        if (block == nullptr)
            throw std::bad_alloc();
        adviseLargeBlock(block, size);
        m_data = static_cast<unsigned char*>(block);
        m_size = size;
    }

    Buffer::Buffer(const unsigned char* data, size_t size)
    {
        // Returning early means data is not read for size 0, so a null pointer is fine; copying an
        // empty Buffer relies on this.
        if (size == 0)
            return;
        m_data = allocateBytes(size);
        std::memcpy(m_data, data, size);
        m_size = size;
    }

    Buffer::Buffer(std::initializer_list<unsigned char> bytes)
    : Buffer(bytes.begin(), bytes.size())
    {
    }

    Buffer::Buffer(const Buffer& other)
    : Buffer(other.m_data, other.m_size)
    {
    }

    Buffer::Buffer(Buffer&& other) noexcept
    : m_data(other.m_data)
    , m_size(other.m_size)
    {
        // Without this reset both destructors would free the same block.
        other.m_data = nullptr;
        other.m_size = 0;
    }

    Buffer::~Buffer()
    {
        std::free(m_data);
    }

    Buffer& Buffer::operator=(const Buffer& other)
    {
        // Equal pointers mean self-assignment or two empty Buffers; neither needs work.
        if (m_data == other.m_data)
            return *this;
        if (other.m_size == 0)
            return clear();
        if (m_size != other.m_size)
        {
            // Allocate first: a failed allocation leaves the Buffer as it was.
            unsigned char* block = allocateBytes(other.m_size);
            std::free(m_data);
            m_data = block;
            m_size = other.m_size;
        }
        // With equal sizes the existing block is overwritten in place, so pointers into it stay
        // valid.
        std::memcpy(m_data, other.m_data, m_size);
        return *this;
    }

    Buffer& Buffer::operator=(Buffer&& other) noexcept
    {
        // Must come before the free: on self-move the block would otherwise be released and then
        // kept.
        if (m_data == other.m_data)
            return *this;
        std::free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
        return *this;
    }

    Buffer Buffer::createAndTakeMemory(unsigned char* data, size_t size)
    {
        Buffer buffer;
        buffer.m_data = size != 0 ? data : nullptr;
        buffer.m_size = size;
        // The block is taken over even at size 0, but an empty Buffer holds null, so it is freed
        // right away.
        if (size == 0)
            std::free(data);
        return buffer;
    }

    Buffer& Buffer::clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        return *this;
    }

    Buffer& Buffer::resize(size_t size)
    {
        if (size == 0)
            return clear();
        unsigned char* block = allocateBytes(size);
        // Skipped when empty, since memcpy must not be given a null source even for 0 bytes.
        if (m_size != 0)
            std::memcpy(block, m_data, m_size < size ? m_size : size);
        std::free(m_data);
        m_data = block;
        m_size = size;
        return *this;
    }

    Buffer& Buffer::append(unsigned char byte)
    {
        // Each call copies the whole content into a new block, so appending many bytes singly
        // costs quadratic time.
        resize(m_size + 1);
        m_data[m_size - 1] = byte;
        return *this;
    }

    Buffer& Buffer::erase(size_t index, size_t count)
    {
        if (count == 0)
            return *this;
        if (index == 0 && count == m_size)
            return clear();
        // Written without index + count, which wraps for a count meaning "to the end".
        if (index < m_size && count < m_size - index)
        {
            // The bytes before and after the gap are joined: erasing 4 at index 3 from 10 leaves
            // 6, made of the first 3 and the 3 starting at offset 7.
            const size_t newSize = m_size - count;
            unsigned char* block = allocateBytes(newSize);
            std::memcpy(block, m_data, index);
            std::memcpy(block + index, m_data + index + count, m_size - index - count);
            std::free(m_data);
            m_data = block;
            m_size = newSize;
            return *this;
        }
        // The range reaches the end, so erasing it is a plain truncation to index bytes.
        return resize(index);
    }

    BufferDataDescriptor Buffer::relinquishDataOwnership()
    {
        BufferDataDescriptor descriptor{m_data, m_size};
        // With the pointer cleared, the destructor's free does nothing and the receiver is the
        // sole owner.
        m_data = nullptr;
        m_size = 0;
        return descriptor;
    }
}
