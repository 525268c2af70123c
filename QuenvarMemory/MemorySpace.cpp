/*
 * Instantiates MemorySpace<char*> once for the library and backs DefaultMemorySpace with malloc
 * and free.
 */
#include <QuenvarMemory/MemorySpace.h>

#include <cstdlib>
#include <new>

namespace qvMemory
{
    template class MemorySpace<char*>;

    // malloc(0) may return null, which the check below would take for exhaustion.
    DefaultMemorySpace::DefaultMemorySpace(size_t size)
    : m_block(static_cast<char*>(std::malloc(size != 0 ? size : 1)))
    {
        if (m_block == nullptr)
            throw std::bad_alloc();
    }

    DefaultMemorySpace::~DefaultMemorySpace()
    {
        std::free(m_block);
        m_block = nullptr;
    }
}
