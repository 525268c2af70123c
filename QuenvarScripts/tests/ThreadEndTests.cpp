#include <QuenvarScripts/FunctionParameter.h>

#include <testSupport/ThreadEndMemoryReuse.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace qvScripts;
using qvTestSupport::ThreadEndMemoryReuse;

// Script threads end while the process goes on: what the scripting layer keeps per thread must not be read
// once the thread's end has begun.
TEST(ScriptThreadEnd, AThreadThatMadeAResultOfARegisteredTypeEndsCleanly)
{
    constexpr int THREADS = 4;
    const qvMemory::String typeName("qvMaths.Vector");
    int object = 0;
    std::vector<std::string> seen(THREADS);
    ThreadEndMemoryReuse::reserveFor(THREADS);
    for (int i = 0; i < THREADS; ++i)
        std::thread([&, i]() {
            {
                const FunctionParameter result(&object, &typeName, true);
                const qvMemory::StringView name = result.getTypeName();
                seen[static_cast<size_t>(i)] = std::string(name.getData(), name.getSize()) +
                                               (result._string.getData() == nullptr ? " blockless" : " with a block");
            }
            ThreadEndMemoryReuse::whenThisThreadEnds();
        }).join();

    for (const std::string& text : seen)
        EXPECT_EQ(text, "qvMaths.Vector blockless");
    EXPECT_EQ(ThreadEndMemoryReuse::release(), THREADS * ThreadEndMemoryReuse::BLOCKS_PER_THREAD);
}
