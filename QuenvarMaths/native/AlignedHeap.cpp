/*
 * Allocates aligned blocks with posix_memalign, whose memory is released with free. Failure gives
 * null, also for an alignment that is not a power of two.
 */
#include <QuenvarMaths/AlignedHeap.h>

#include <cstdlib>

namespace qvMaths
{
    void* AlignedHeap::allocate(size_t size, size_t alignment)
    {
        // posix_memalign needs at least the alignment of a pointer.
        if (alignment < sizeof(void*))
            alignment = sizeof(void*);
        void* block = nullptr;
        if (posix_memalign(&block, alignment, size) != 0)
            return nullptr;
        return block;
    }

    void AlignedHeap::release(void* block)
    {
        std::free(block);
    }
}
