#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qvTestSupport
{
    // Blocks taken while a thread's thread-local objects are torn down, filled with words that are no
    // block's address (a small number, as a heap's own records hold). Where the runtime frees a thread's
    // thread-local storage before it runs their destructors (MinGW's emulated thread-local storage does),
    // these blocks take that storage over, and a destructor that still reads its object there meets those
    // words. Kept until `release` frees them, so that no leak checker counts them.
    class ThreadEndMemoryReuse
    {
    public:
        static constexpr int BLOCKS_PER_SIZE = 64;
        static constexpr size_t LARGEST_BLOCK = 64;
        static constexpr size_t BLOCKS_PER_THREAD = static_cast<size_t>(BLOCKS_PER_SIZE) * (LARGEST_BLOCK / 8);

        // Room made first: a block of the list itself must not be what takes a thread's storage over.
        static void reserveFor(int threads)
        {
            std::lock_guard<std::mutex> lock(mutex());
            blocks().reserve(static_cast<size_t>(threads) * BLOCKS_PER_THREAD);
        }

        // Called last on the thread, after what it used of the code under test, so that the refilling is
        // torn down before that code's thread-local objects.
        static void whenThisThreadEnds()
        {
            thread_local Refiller refiller;
            (void)refiller;
        }

        // How many blocks the ended threads took; frees them.
        static size_t release()
        {
            std::lock_guard<std::mutex> lock(mutex());
            const size_t count = blocks().size();
            for (void* block : blocks())
                std::free(block);
            blocks().clear();
            return count;
        }

    private:
        struct Refiller
        {
            ~Refiller()
            {
                std::lock_guard<std::mutex> lock(mutex());
                // Largest first: a small block taking a larger one's place would fill only its start.
                for (size_t size = LARGEST_BLOCK; size >= 8; size -= 8)
                    for (int i = 0; i < BLOCKS_PER_SIZE; ++i)
                    {
                        auto* block = static_cast<uintptr_t*>(std::malloc(size));
                        for (size_t word = 0; word < size / sizeof(uintptr_t); ++word)
                            block[word] = 16;
                        blocks().push_back(block);
                    }
            }
        };

        static std::mutex& mutex()
        {
            static std::mutex instance;
            return instance;
        }

        static std::vector<void*>& blocks()
        {
            static std::vector<void*> instance;
            return instance;
        }
    };
}
