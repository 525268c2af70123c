#pragma once

#include <QuenvarMemory/Buffer.h>

#include <functional>
#include <initializer_list>
#include <limits>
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

    // Owning array of T living in one Buffer. A change of count builds a new (zero-filled) block sized
    // exactly to the elements, moves the surviving elements into it and frees the old one; only append keeps
    // room beyond the last element, doubling the block when it is full, so that building a list one element
    // at a time costs time in proportion to its length. The count (and the byte size it stands for) grows by
    // one per append all the same.
    template <class T>
    class BufferCast
    {
    public:
        BufferCast() = default;

        explicit BufferCast(size_t count)
        : m_buffer(byteSize(count))
        {
            Built built(elementsOf(m_buffer));
            for (; built.count < count; ++built.count)
                new (built.first + built.count) T();
            built.kept = true;
            m_count = count;
        }

        BufferCast(const T* data, size_t count) { copyFrom(data, count); }
        BufferCast(std::initializer_list<T> values) { copyFrom(values.begin(), values.size()); }
        explicit BufferCast(const std::vector<T>& values) { copyFrom(values.data(), values.size()); }
        BufferCast(const BufferCast& other) { copyFrom(other.getData(), other.getSize()); }
        BufferCast(BufferCast&& other) noexcept : m_buffer(std::move(other.m_buffer)), m_count(other.m_count)
        {
            other.m_count = 0;
        }

        ~BufferCast() { destroyAll(); }

        // `count` elements, element i built from make(i), called once each in order: a long array is walked
        // once instead of being built of default elements and filled in a second pass. The block is not
        // zero-filled first, as every element is built. A throwing make leaves nothing behind.
        template <class Make>
        static BufferCast made(size_t count, Make make)
        {
            Buffer block;
            block.resize(byteSize(count));
            Built built(elementsOf(block));
            for (; built.count < count; ++built.count)
                new (built.first + built.count) T(make(built.count));
            built.kept = true;
            BufferCast array;
            array.m_buffer = std::move(block);
            array.m_count = count;
            return array;
        }

        BufferCast& operator=(const BufferCast& other)
        {
            if (this == &other)
                return *this;
            // Copy first, so that a throwing copy leaves this array intact.
            BufferCast copy(other);
            const size_t count = copy.m_count;
            copy.m_count = 0;
            replaceBlock(std::move(copy.m_buffer), count);
            return *this;
        }

        BufferCast& operator=(BufferCast&& other) noexcept
        {
            if (this == &other)
                return *this;
            // Taken before the own elements go: the source may live inside one of them (a child list).
            const size_t count = other.m_count;
            other.m_count = 0;
            replaceBlock(std::move(other.m_buffer), count);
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

        size_t getSize() const { return m_count; }
        bool empty() const { return m_count == 0; }

        BufferCast& clear()
        {
            destroyAll();
            m_buffer.clear();
            m_count = 0;
            return *this;
        }

        BufferCast& resize(size_t count)
        {
            if (count == 0)
                return clear();
            const size_t oldCount = getSize();
            const size_t kept = oldCount < count ? oldCount : count;
            Buffer block(byteSize(count));
            T* target = elementsOf(block);
            // The new elements are built before any is moved: a constructor that throws leaves this array
            // as it was.
            Built added(target + kept);
            for (; added.count < count - kept; ++added.count)
                new (added.first + added.count) T();
            Built moved(target);
            for (; moved.count < kept; ++moved.count)
                new (target + moved.count) T(std::move(getData()[moved.count]));
            added.kept = moved.kept = true;
            replaceBlock(std::move(block), count);
            return *this;
        }

        // Copied first: a throwing copy leaves the array as it was, and an element of the array itself stays
        // valid while the array is rebuilt.
        T& append(const T& value)
        {
            T copy(value);
            return append(std::move(copy));
        }

        T& append(T&& value)
        {
            const size_t index = getSize();
            // An element of this array travels into a new block with the others and is taken from there; a
            // failed growth leaves the value where it was.
            const size_t own = indexOf(value);
            growByOne();
            T& source = own < index ? getData()[own] : value;
            getData()[index] = std::move(source);
            return getData()[index];
        }

        BufferCast& erase(size_t index, size_t count)
        {
            const size_t size = getSize();
            if (count == 0)
                return *this;
            if (index == 0 && count == size)
                return clear();
            // Written without index + count, which wraps for a count meaning "to the end".
            if (index < size && count < size - index)
            {
                Buffer block(byteSize(size - count));
                Built moved(elementsOf(block));
                for (; moved.count < index; ++moved.count)
                    new (moved.first + moved.count) T(std::move(getData()[moved.count]));
                for (; moved.count < size - count; ++moved.count)
                    new (moved.first + moved.count) T(std::move(getData()[moved.count + count]));
                moved.kept = true;
                replaceBlock(std::move(block), size - count);
                return *this;
            }
            return resize(index);
        }

        BufferCastDataDescriptor<T> relinquishDataOwnership()
        {
            const size_t count = m_count;
            m_count = 0;
            BufferDataDescriptor bytes = m_buffer.relinquishDataOwnership();
            return BufferCastDataDescriptor<T>{reinterpret_cast<T*>(bytes.data), count};
        }

    private:
        // Elements constructed one after the other in a new block; destroyed again when a constructor throws
        // before the block is kept.
        struct Built
        {
            explicit Built(T* first) : first(first) {}
            Built(const Built&) = delete;
            Built& operator=(const Built&) = delete;
            ~Built()
            {
                if (!kept)
                    destroyElements(first, count);
            }

            T* first;
            size_t count = 0;
            bool kept = false;
        };

        // A count whose byte size does not fit is an allocation that cannot be satisfied.
        static size_t byteSize(size_t count)
        {
            if (count > std::numeric_limits<size_t>::max() / sizeof(T))
                throw std::bad_alloc();
            return count * sizeof(T);
        }

        // Elements the block has room for.
        size_t capacity() const { return m_buffer.getSize() / sizeof(T); }

        // One more default-built element at the end: in the room left when there is some, else in a block of
        // twice the room (at least four elements) into which the others move. A constructor that throws leaves
        // the array as it was.
        void growByOne()
        {
            const size_t index = m_count;
            if (index < capacity())
            {
                new (getData() + index) T();
                m_count = index + 1;
                return;
            }
            if (index == std::numeric_limits<size_t>::max())
                throw std::bad_alloc();
            const size_t doubled = index <= std::numeric_limits<size_t>::max() / 2 ? 2 * index : index + 1;
            Buffer block(byteSize(doubled > 4 ? doubled : 4));
            T* target = elementsOf(block);
            Built added(target + index);
            new (added.first) T();
            added.count = 1;
            Built moved(target);
            for (; moved.count < index; ++moved.count)
                new (target + moved.count) T(std::move(getData()[moved.count]));
            added.kept = moved.kept = true;
            replaceBlock(std::move(block), index + 1);
        }

        static T* elementsOf(const Buffer& block) { return reinterpret_cast<T*>(block.getData()); }

        static void destroyElements(T* elements, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                elements[i].~T();
        }

        // The index of value when it is one of this array's elements, the count otherwise.
        size_t indexOf(const T& value) const
        {
            const T* first = getData();
            const std::less<const T*> before;
            if (first == nullptr || before(&value, first) || !before(&value, first + getSize()))
                return getSize();
            return size_t(&value - first);
        }

        void copyFrom(const T* data, size_t count)
        {
            Buffer block(byteSize(count));
            Built copied(elementsOf(block));
            for (; copied.count < count; ++copied.count)
                new (copied.first + copied.count) T(data[copied.count]);
            copied.kept = true;
            m_buffer = std::move(block);
            m_count = count;
        }

        // Takes the new block and its count of elements first, then destroys the elements of the old one and
        // frees it.
        void replaceBlock(Buffer&& block, size_t count)
        {
            Buffer old(std::move(m_buffer));
            const size_t oldCount = m_count;
            m_buffer = std::move(block);
            m_count = count;
            destroyElements(elementsOf(old), oldCount);
        }

        void destroyAll() { destroyElements(getData(), m_count); }

        // The block may hold room beyond the elements (after append); m_count elements are built.
        Buffer m_buffer;
        size_t m_count = 0;
    };
}
