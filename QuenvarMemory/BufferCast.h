#pragma once

#include <QuenvarMemory/Buffer.h>

#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace qvMemory
{
    // What relinquishDataOwnership hands out: the receiver destroys the elements and frees the block.
    template <class T>
    struct BufferCastDataDescriptor
    {
        T* data;
        size_t count;
    };

    // Owning array of T living in one Buffer, sized exactly to its elements: every change of count builds a
    // new (zero-filled) block, moves the surviving elements into it and frees the old one.
    template <class T>
    class BufferCast
    {
    public:
        BufferCast() = default;

        explicit BufferCast(size_t count)
        : m_buffer(count * sizeof(T))
        {
            for (size_t i = 0; i < count; ++i)
                new (slot(i)) T();
        }

        BufferCast(const T* data, size_t count) { copyFrom(data, count); }
        BufferCast(std::initializer_list<T> values) { copyFrom(values.begin(), values.size()); }
        explicit BufferCast(const std::vector<T>& values) { copyFrom(values.data(), values.size()); }
        BufferCast(const BufferCast& other) { copyFrom(other.getData(), other.getSize()); }
        BufferCast(BufferCast&& other) noexcept : m_buffer(std::move(other.m_buffer)) {}

        ~BufferCast() { destroyAll(); }

        BufferCast& operator=(const BufferCast& other)
        {
            if (this == &other)
                return *this;
            // Copy first, so that a throwing copy leaves this array intact.
            BufferCast copy(other);
            clear();
            m_buffer = std::move(copy.m_buffer);
            return *this;
        }

        BufferCast& operator=(BufferCast&& other) noexcept
        {
            if (this == &other)
                return *this;
            clear();
            m_buffer = std::move(other.m_buffer);
            return *this;
        }

        T& operator[](size_t index) { return getData()[index]; }
        const T& operator[](size_t index) const { return getData()[index]; }

        T* getData() const { return reinterpret_cast<T*>(m_buffer.getData()); }
        T* begin() { return getData(); }
        const T* begin() const { return getData(); }
        T* end() { return getData() + getSize(); }
        const T* end() const { return getData() + getSize(); }
        T& front() { return getData()[0]; }
        const T& front() const { return getData()[0]; }
        T& back() { return getData()[getSize() - 1]; }
        const T& back() const { return getData()[getSize() - 1]; }

        size_t getSize() const { return m_buffer.getSize() / sizeof(T); }
        bool empty() const { return m_buffer.empty(); }

        BufferCast& clear()
        {
            destroyAll();
            m_buffer.clear();
            return *this;
        }

        BufferCast& resize(size_t count)
        {
            if (count == 0)
                return clear();
            const size_t oldCount = getSize();
            Buffer block(count * sizeof(T));
            T* target = reinterpret_cast<T*>(block.getData());
            const size_t kept = oldCount < count ? oldCount : count;
            for (size_t i = 0; i < kept; ++i)
                new (target + i) T(std::move(getData()[i]));
            for (size_t i = kept; i < count; ++i)
                new (target + i) T();
            destroyAll();
            m_buffer = std::move(block);
            return *this;
        }

        // The value is taken before the array is rebuilt, so appending one of its own elements is safe.
        T& append(const T& value)
        {
            T copy(value);
            return append(std::move(copy));
        }

        T& append(T&& value)
        {
            T taken(std::move(value));
            const size_t index = getSize();
            resize(index + 1);
            getData()[index] = std::move(taken);
            return getData()[index];
        }

        BufferCast& erase(size_t index, size_t count)
        {
            const size_t size = getSize();
            if (count == 0)
                return *this;
            if (index == 0 && count == size)
                return clear();
            if (index + count < size)
            {
                Buffer block((size - count) * sizeof(T));
                T* target = reinterpret_cast<T*>(block.getData());
                for (size_t i = 0; i < index; ++i)
                    new (target + i) T(std::move(getData()[i]));
                for (size_t i = index + count; i < size; ++i)
                    new (target + i - count) T(std::move(getData()[i]));
                destroyAll();
                m_buffer = std::move(block);
                return *this;
            }
            return resize(index);
        }

        BufferCastDataDescriptor<T> relinquishDataOwnership()
        {
            BufferDataDescriptor bytes = m_buffer.relinquishDataOwnership();
            return BufferCastDataDescriptor<T>{reinterpret_cast<T*>(bytes.data), bytes.size / sizeof(T)};
        }

    private:
        void* slot(size_t index) { return m_buffer.getData() + index * sizeof(T); }

        void copyFrom(const T* data, size_t count)
        {
            Buffer block(count * sizeof(T));
            T* target = reinterpret_cast<T*>(block.getData());
            size_t built = 0;
            try
            {
                for (; built < count; ++built)
                    new (target + built) T(data[built]);
            }
            catch (...)
            {
                for (size_t i = 0; i < built; ++i)
                    target[i].~T();
                throw;
            }
            m_buffer = std::move(block);
        }

        void destroyAll()
        {
            T* elements = getData();
            const size_t count = getSize();
            for (size_t i = 0; i < count; ++i)
                elements[i].~T();
        }

        Buffer m_buffer;
    };
}
