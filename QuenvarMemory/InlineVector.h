#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace qvMemory
{
    // A growable array whose first INLINE elements live inside the object itself, on the heap only beyond
    // them. An owner that usually holds a few elements then keeps them in its own cache lines: a visit to
    // it after a long while waits for memory once, not once for the owner and again for the array it
    // points to. Elements are copied bytewise, so they must be trivially copyable; the room stays when
    // elements go.
    template <class T, uint32_t INLINE>
    class InlineVector
    {
        static_assert(std::is_trivially_copyable<T>::value, "elements are moved with memmove");
        static_assert(INLINE > 0, "an empty inline store would only add a branch");

    public:
        InlineVector() = default;
        InlineVector(const InlineVector&) = delete;
        InlineVector& operator=(const InlineVector&) = delete;

        InlineVector(InlineVector&& other) noexcept { _takeFrom(other); }

        InlineVector& operator=(InlineVector&& other) noexcept
        {
            if (this != &other)
            {
                _release();
                _takeFrom(other);
            }
            return *this;
        }

        ~InlineVector() { _release(); }

        uint32_t size() const { return _size; }
        bool empty() const { return _size == 0; }
        // Whether the elements are still inside the object.
        bool isInline() const { return _data == _inlineStore(); }

        T* data() { return _data; }
        const T* data() const { return _data; }
        T& operator[](size_t index) { return _data[index]; }
        const T& operator[](size_t index) const { return _data[index]; }
        T* begin() { return _data; }
        T* end() { return _data + _size; }
        const T* begin() const { return _data; }
        const T* end() const { return _data + _size; }

        void push_back(const T& value) { insert(_size, value); }

        // The elements from position on move one place up; position is at most size().
        void insert(uint32_t position, const T& value)
        {
            // Copied first: the value may be one of the elements, which growing moves.
            const T copy = value;
            if (_size == _capacity)
                _grow();
            std::memmove(_data + position + 1, _data + position, (_size - position) * sizeof(T));
            _data[position] = copy;
            ++_size;
        }

        // The elements after position move one place down.
        void erase(uint32_t position)
        {
            std::memmove(_data + position, _data + position + 1, (_size - position - 1) * sizeof(T));
            --_size;
        }

    private:
        T* _inlineStore() { return reinterpret_cast<T*>(_store); }
        const T* _inlineStore() const { return reinterpret_cast<const T*>(_store); }

        void _grow()
        {
            const uint32_t capacity = _capacity * 2;
            T* grown = static_cast<T*>(std::malloc(capacity * sizeof(T)));
            if (grown == nullptr)
                throw std::bad_alloc();
            std::memcpy(grown, _data, _size * sizeof(T));
            _release();
            _data = grown;
            _capacity = capacity;
        }

        void _release()
        {
            if (!isInline())
                std::free(_data);
            _data = _inlineStore();
            _capacity = INLINE;
        }

        // Called with this one empty and inline; the other is left empty and inline.
        void _takeFrom(InlineVector& other)
        {
            _size = other._size;
            if (other.isInline())
                std::memcpy(_store, other._store, other._size * sizeof(T));
            else
            {
                _data = other._data;
                _capacity = other._capacity;
                other._data = other._inlineStore();
                other._capacity = INLINE;
            }
            other._size = 0;
        }

        T* _data = _inlineStore();
        uint32_t _size = 0;
        uint32_t _capacity = INLINE;
        alignas(T) unsigned char _store[INLINE * sizeof(T)];
    };
}
