#pragma once

namespace qvMemory
{
    // Makes one new object for a pool; null is allowed and pooled like any other result.
    template <class T>
    class Allocator
    {
    public:
        virtual ~Allocator() = default;
        virtual T* create() = 0;
    };

    // Destroys one object its matching Allocator made.
    template <class T>
    class Deallocator
    {
    public:
        virtual ~Deallocator() = default;
        virtual void destroy(T* object) = 0;
    };
}
