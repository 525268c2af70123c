#pragma once

#include <QuenvarMemory/MemoryApi.h>

#include <cstddef>

namespace qvMemory
{
    // A region of memory handing out addresses by byte offset; T is the form an address takes there.
    template <class T>
    class MemorySpace
    {
    public:
        MemorySpace() = default;
        virtual ~MemorySpace() = default;
        virtual T getBasePtr() const = 0;
        virtual T getOffsetPtr(size_t offset) const = 0;
    };

    extern template class QV_MEMORY_API MemorySpace<char*>;

    // A block of process memory, uninitialised. It records no size: its owner keeps offsets inside it.
    class QV_MEMORY_API DefaultMemorySpace : public MemorySpace<char*>
    {
    public:
        explicit DefaultMemorySpace(size_t size);
        ~DefaultMemorySpace() override;
        DefaultMemorySpace(const DefaultMemorySpace&) = delete;
        DefaultMemorySpace& operator=(const DefaultMemorySpace&) = delete;

        char* getBasePtr() const override { return m_block; }
        char* getOffsetPtr(size_t offset) const override { return m_block + offset; }

    private:
        char* m_block = nullptr;
    };
}
