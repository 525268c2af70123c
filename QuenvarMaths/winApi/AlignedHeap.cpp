/*
 * Forwards to the Windows runtime's aligned heap, whose blocks must go back through _aligned_free,
 * not free.
 */
#include <QuenvarMaths/AlignedHeap.h>

#include <malloc.h>

namespace qvMaths
{
    void* AlignedHeap::allocate(size_t size, size_t alignment)
    {
        return _aligned_malloc(size, alignment);
    }

    void AlignedHeap::release(void* block)
    {
        _aligned_free(block);
    }
}
