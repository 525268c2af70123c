#pragma once

#include <QuenvarMaths/AlignedHeap.h>

#include <cstddef>
#include <new>

// Gives the classes that derive from it a class-level allocator returning memory aligned to `Alignment`
// bytes. Failure throws std::bad_alloc, as any operator new, rather than handing out null. Header-only over
// the exported aligned heap, so every library gets the same allocator and releases through the same heap.
//
// The class is itself aligned: a deriving class then has the alignment too, so the size that new[] keeps in
// front of an array of objects with destructors is a whole multiple of it and every element, not only the
// block, lands on the boundary. It also aligns such objects inside records and on the stack.
template<size_t Alignment>
class alignas(Alignment) ByteAlignedClass
{
public:
    ByteAlignedClass() {}
    ByteAlignedClass& operator=(const ByteAlignedClass&) { return *this; }
    ~ByteAlignedClass() {}

    static void* operator new(size_t size) { return allocate(size); }
    static void* operator new[](size_t size) { return allocate(size); }
    static void operator delete(void* block) { qvMaths::AlignedHeap::release(block); }
    static void operator delete[](void* block) { qvMaths::AlignedHeap::release(block); }

private:
    static void* allocate(size_t size)
    {
        // A zero-byte request still yields a distinct block, as operator new must.
        void* block = qvMaths::AlignedHeap::allocate(size != 0 ? size : 1, Alignment);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
};
