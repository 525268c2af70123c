#pragma once

#include <cstddef>
#include <utility>

namespace qvMemory
{
    // Single owner of one heap object; hands tasks, nodes and entries from one owner to the next.
    template <class T>
    class UniquePtr
    {
    public:
        UniquePtr() = default;
        UniquePtr(std::nullptr_t) {}
        explicit UniquePtr(T* object) : m_object(object) {}
        template <class U>
        UniquePtr(UniquePtr<U>&& other) noexcept : m_object(other.release()) {}
        UniquePtr(UniquePtr&& other) noexcept : m_object(other.release()) {}
        UniquePtr(const UniquePtr&) = delete;
        UniquePtr& operator=(const UniquePtr&) = delete;
        ~UniquePtr() { delete m_object; }

        UniquePtr& operator=(UniquePtr&& other) noexcept
        {
            reset(other.release());
            return *this;
        }

        template <class U>
        UniquePtr& operator=(UniquePtr<U>&& other) noexcept
        {
            reset(other.release());
            return *this;
        }

        T* get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        explicit operator bool() const { return m_object != nullptr; }

        // Gives the object up without deleting it.
        T* release()
        {
            T* object = m_object;
            m_object = nullptr;
            return object;
        }

        // Deletes the owned object, then owns the given one.
        void reset(T* object = nullptr)
        {
            T* old = m_object;
            m_object = object;
            delete old;
        }

    private:
        T* m_object = nullptr;
    };

    template <class T, class... Args>
    UniquePtr<T> makeUnique(Args&&... args)
    {
        return UniquePtr<T>(new T(std::forward<Args>(args)...));
    }
}
