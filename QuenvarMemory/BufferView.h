/*
 * Passes a range of elements around as a pointer and a count, without copying or owning it.
 */
#pragma once

#include <QuenvarMemory/Buffer.h>

#include <cstddef>

namespace qvMemory
{
    // Non-owning pointer and element count; valid while the viewed array lives unchanged.
    template <class T>
    class BufferView
    {
    public:
        BufferView() = default;
        BufferView(T* data, size_t count) : m_data(data), m_count(count) {}

        T* getData() const { return m_data; }
        size_t getSize() const { return m_count; }
        bool empty() const { return m_count == 0; }
        // No bounds check; a const view still gives writable elements unless T itself is const.
        T& operator[](size_t index) const { return m_data[index]; }
        T* begin() const { return m_data; }
        T* end() const { return m_data + m_count; }

    private:
        T* m_data = nullptr;
        size_t m_count = 0;
    };

    using ByteView = BufferView<const unsigned char>;

    // Resizing, appending to or clearing the Buffer frees the viewed block, so take a new view
    // afterwards.
    inline ByteView viewOf(const Buffer& buffer)
    {
        return ByteView(buffer.getData(), buffer.getSize());
    }
}
