#pragma once

#include <QuenvarMemory/MemoryApi.h>

#include <cstddef>
#include <initializer_list>

namespace qvMemory
{
    // What relinquishDataOwnership hands out: the receiver owns the block and releases it with free.
    struct BufferDataDescriptor
    {
        unsigned char* data;
        size_t size;
    };

    // Owning block of bytes on the process heap, with no capacity beyond its size: every change of size
    // builds a new block. The empty Buffer holds a null pointer.
    class QV_MEMORY_API Buffer
    {
    public:
        Buffer() = default;
        explicit Buffer(size_t size);
        Buffer(const unsigned char* data, size_t size);
        Buffer(std::initializer_list<unsigned char> bytes);
        Buffer(const Buffer& other);
        Buffer(Buffer&& other) noexcept;
        ~Buffer();

        Buffer& operator=(const Buffer& other);
        Buffer& operator=(Buffer&& other) noexcept;

        // Adopts a block allocated so that free releases it.
        static Buffer createAndTakeMemory(unsigned char* data, size_t size);

        unsigned char* getData() const { return m_data; }
        size_t getSize() const { return m_size; }
        bool empty() const { return m_size == 0; }

        unsigned char* begin() { return m_data; }
        const unsigned char* begin() const { return m_data; }
        unsigned char* end() { return m_data + m_size; }
        const unsigned char* end() const { return m_data + m_size; }
        unsigned char& front() { return m_data[0]; }
        const unsigned char& front() const { return m_data[0]; }
        unsigned char& back() { return m_data[m_size - 1]; }
        const unsigned char& back() const { return m_data[m_size - 1]; }
        unsigned char& operator[](size_t index) { return m_data[index]; }
        const unsigned char& operator[](size_t index) const { return m_data[index]; }

        Buffer& clear();
        // Bytes beyond the old size are not initialised.
        Buffer& resize(size_t size);
        Buffer& append(unsigned char byte);
        Buffer& erase(size_t index, size_t count);

        BufferDataDescriptor relinquishDataOwnership();

    private:
        unsigned char* m_data = nullptr;
        size_t m_size = 0;
    };
}
