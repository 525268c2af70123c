#include <QuenvarScripts/FunctionParameter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qvScripts;

namespace
{
    // Blocks taken while a thread's thread-local objects are torn down, filled with words that are no
    // block's address (a small number, as a heap's own records hold). Where the runtime frees a thread's
    // thread-local storage before it runs their destructors (MinGW's emulated thread-local storage does),
    // these blocks take that storage over, and a destructor of the scripting layer that still reads its
    // object there meets those words. Kept until the test frees them, so that no leak checker counts them.
    std::mutex refilledMutex;
    std::vector<void*> refilledBlocks;
    constexpr int BLOCKS_PER_SIZE = 64;
    constexpr size_t LARGEST_BLOCK = 64;

    struct MemoryReusedAtThreadEnd
    {
        ~MemoryReusedAtThreadEnd()
        {
            std::lock_guard<std::mutex> lock(refilledMutex);
            // Largest first: a small block taking a larger one's place would fill only its start.
            for (size_t size = LARGEST_BLOCK; size >= 8; size -= 8)
                for (int i = 0; i < BLOCKS_PER_SIZE; ++i)
                {
                    auto* block = static_cast<uintptr_t*>(std::malloc(size));
                    for (size_t word = 0; word < size / sizeof(uintptr_t); ++word)
                        block[word] = 16;
                    refilledBlocks.push_back(block);
                }
        }
    };

    // Made after what the thread used of the scripting layer, so that it is torn down before that.
    void reuseMemoryWhenThisThreadEnds()
    {
        thread_local MemoryReusedAtThreadEnd reuse;
        (void)reuse;
    }
}

// Script threads end while the process goes on: what the scripting layer keeps per thread must not be read
// once the thread's end has begun.
TEST(ScriptThreadEnd, AThreadThatMadeAResultOfARegisteredTypeEndsCleanly)
{
    constexpr int THREADS = 4;
    const qvMemory::String typeName("qvMaths.Vector");
    int object = 0;
    std::vector<std::string> seen(THREADS);
    // Room made first: a block of the list itself must not be what takes a thread's storage over.
    refilledBlocks.reserve(static_cast<size_t>(THREADS * BLOCKS_PER_SIZE) * (LARGEST_BLOCK / 8));
    for (int i = 0; i < THREADS; ++i)
        std::thread([&, i]() {
            {
                const FunctionParameter result(&object, &typeName, true);
                const qvMemory::StringView name = result.getTypeName();
                seen[static_cast<size_t>(i)] = std::string(name.getData(), name.getSize()) +
                                               (result._string.getData() == nullptr ? " blockless" : " with a block");
            }
            reuseMemoryWhenThisThreadEnds();
        }).join();

    for (const std::string& text : seen)
        EXPECT_EQ(text, "qvMaths.Vector blockless");
    std::lock_guard<std::mutex> lock(refilledMutex);
    EXPECT_EQ(refilledBlocks.size(), static_cast<size_t>(THREADS * BLOCKS_PER_SIZE) * (LARGEST_BLOCK / 8));
    for (void* block : refilledBlocks)
        std::free(block);
    refilledBlocks.clear();
}
