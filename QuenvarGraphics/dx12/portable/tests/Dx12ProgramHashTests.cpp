/*
 * Checks computeProgramHash against an independent calculation in the test. Each source text, then
 * each define joined as name plus value, is hashed byte by byte, and the hashes are folded in
 * order into a seeded 64-bit key. The first test pins the exact key, the second how equal and
 * changed programs compare.
 */
#include <QuenvarGraphics/dx12/portable/Dx12ProgramHash.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // The key written out again, so that a change of order or constant shows.
    uint64_t fnv(const std::string& text)
    {
        uint64_t hash = 14695981039346656037ull;
        // Reading bytes as unsigned keeps values above 127 from being sign-extended into the upper
        // bits before the multiplication.
        for (unsigned char byte : text)
            hash = (hash ^ byte) * 1099511628211ull;
        return hash;
    }

    uint64_t fold(const std::vector<std::string>& parts)
    {
        uint64_t hash = 0x6ce032ebfe88a752ull;
        // The running hash enters its own update, so order counts. An empty part still moves the
        // key, since fnv("") returns the start value, not zero.
        for (const std::string& part : parts)
            hash ^= fnv(part) + (hash << 6) + (hash >> 2) + 2654435769ull;
        return hash;
    }

    TEST(Dx12ProgramHashTest, SourcesThenDefinesGiveTheKey)
    {
        ProgramSourcesHolder sources;
        sources.setVertexMemory("vertex text");
        sources.setHullMemory("hull text");
        sources.setPixelMemory("pixel text");
        sources.addDefineMacroVertex("A", "1");
        sources.addDefineMacroPixel("B", "two");
        sources.addDefineMacroPixel("C", "");
        // Domain before hull among the sources; empty sources count as the empty text.
        const uint64_t expected =
            fold({"vertex text", "", "hull text", "", "pixel text", "", "", "A1", "Btwo", "C"});
        EXPECT_EQ(computeProgramHash(sources), expected);
        EXPECT_EQ(computeProgramHash(ProgramSourcesHolder()), fold({"", "", "", "", "", "", ""}));
    }

    TEST(Dx12ProgramHashTest, EqualProgramsShareTheKeyAndChangesMoveIt)
    {
        auto make = [](const char* hull, const char* domain, const char* value) {
            ProgramSourcesHolder sources;
            sources.setVertexMemory("v");
            sources.setHullMemory(hull);
            sources.setDomainMemory(domain);
            sources.addDefineMacroVertex("LIGHTS", value);
            return computeProgramHash(sources);
        };
        const uint64_t base = make("shared", "", "4");
        EXPECT_EQ(make("shared", "", "4"), base);
        EXPECT_NE(make("shared", "", "5"), base);
        // The same text moves from hull to domain. Only its position among the folded parts
        // differs.
        EXPECT_NE(make("", "shared", "4"), base);
    }
}
