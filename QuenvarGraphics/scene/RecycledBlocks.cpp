#include <QuenvarGraphics/scene/RecycledBlocks.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace qvGraphics
{
    namespace recycledBlocks
    {
        namespace
        {
            // Ahead of every recycled block: its real size, which may pass the size asked for.
            struct alignas(std::max_align_t) Header
            {
                size_t bytes;
            };

            // Sizes are rounded up to a power of two, so that a list growing a little every frame still fits
            // the block it gave back; a block serves requests down to a quarter of its size.
            size_t roundedSize(size_t bytes)
            {
                if (bytes > SIZE_MAX / 2)
                    throw std::bad_alloc();
                size_t rounded = RECYCLED_SIZE;
                while (rounded < bytes)
                    rounded *= 2;
                return rounded;
            }

            class Cache
            {
            public:
                void* take(size_t bytes)
                {
                    const size_t rounded = roundedSize(bytes);
                    {
                        std::lock_guard<std::mutex> lock(_mutex);
                        size_t best = _count;
                        for (size_t i = 0; i < _count; ++i)
                        {
                            const size_t size = _blocks[i]->bytes;
                            if (size >= rounded && size / 4 <= rounded && (best == _count || size < _blocks[best]->bytes))
                                best = i;
                        }
                        if (best != _count)
                        {
                            Header* found = _blocks[best];
                            _remove(best);
                            return found + 1;
                        }
                    }
                    auto* made = static_cast<Header*>(::operator new(sizeof(Header) + rounded));
                    made->bytes = rounded;
                    return made + 1;
                }

                void give(void* block)
                {
                    Header* dropped = nullptr;
                    {
                        std::lock_guard<std::mutex> lock(_mutex);
                        if (_count == KEPT_BLOCKS)
                        {
                            dropped = _blocks[0];
                            _remove(0);
                        }
                        _blocks[_count++] = static_cast<Header*>(block) - 1;
                    }
                    ::operator delete(dropped);
                }

                size_t count()
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    return _count;
                }

                void release()
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    for (size_t i = 0; i < _count; ++i)
                        ::operator delete(_blocks[i]);
                    _count = 0;
                }

            private:
                // Keeps the order of the others: the first is the oldest.
                void _remove(size_t index)
                {
                    for (size_t i = index + 1; i < _count; ++i)
                        _blocks[i - 1] = _blocks[i];
                    --_count;
                }

                std::mutex _mutex;
                Header* _blocks[KEPT_BLOCKS] = {};
                size_t _count = 0;
            };

            // Never destroyed: lists held by other static objects may give their blocks back during exit.
            Cache& cache()
            {
                static Cache* const instance = new Cache();
                return *instance;
            }
        }

        void* take(size_t bytes)
        {
            if (bytes < RECYCLED_SIZE)
                return ::operator new(bytes);
            return cache().take(bytes);
        }

        void give(void* block, size_t bytes)
        {
            if (block == nullptr)
                return;
            if (bytes < RECYCLED_SIZE)
                ::operator delete(block);
            else
                cache().give(block);
        }

        size_t getKeptCount() { return cache().count(); }

        void releaseKept() { cache().release(); }
    }
}
