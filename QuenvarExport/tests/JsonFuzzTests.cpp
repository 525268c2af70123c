/*
 * Feeds the importer truncated and randomly damaged JSON and checks that each input ends in a
 * consistent result. Both tests start from the same few valid documents and pass each variant to
 * readChecked, which accepts either a flagged failure or a tree that can be written and read
 * again.
 */
#include <QuenvarExport/JsonExporter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace qvExport;

namespace
{
    const char* const kDocuments[] = {
        "{\"name\": \"diffuse\", \"size\": [1024, 768], \"mips\": true, \"scale\": 0.5,"
        " \"layers\": [{\"file\": \"a\\u00e9.dds\", \"offset\": -2147483649}, null, []], \"extra\": {}}",
        "[1, 2.5e-3, \"x\\\"y\\\\z\", false, {\"a\": {\"b\": {\"c\": [18446744073709551615]}}}]",
        "{\"a\": 1, \"a\": {\"b\": 2}, \"a.b\": [3, [4, [5]]], \"\": \"\\ud83d\\ude00\"}",
    };

    // Reads the text from an exactly sized heap block, so that the sanitizer sees any read past its end,
    // and checks that a result is either a tree or a flagged failure whose report ends as it should.
    void readChecked(const std::string& text)
    {
        std::vector<char> block(text.begin(), text.end());
        ExporterLoadResult result =
            JsonExporter::importIntoTree(qvMemory::StringView(block.data(), block.size()));
        if (result.failed)
        {
            ASSERT_FALSE(result.root);
            ASSERT_GE(result.errorOffset, 0);
            ASSERT_LE(size_t(result.errorOffset), text.size());
            if (!text.empty())
            {
                // The report's heading starts with the same "[qvExport", but at offset 0; the line
                // feed in the search makes sure the closing line is the one found.
                ASSERT_NE(std::string(result.report.getData(), result.report.getSize()).find("\n[qvExport"),
                          std::string::npos);
            }
            return;
        }
        ASSERT_TRUE(result.root);
        // Whatever was read writes and reads back.
        const qvMemory::String written = JsonExporter::exportTreeIntoString(result.root.get());
        ASSERT_FALSE(JsonExporter::importIntoTree(written).failed) << text;
    }
}

TEST(JsonFuzzTest, EveryPrefixOfValidDocuments)
{
    for (const char* document : kDocuments)
    {
        const std::string text(document);
        // The whole document has to be valid, or its prefixes would test less than they seem to.
        ASSERT_FALSE(JsonExporter::importIntoTree(text.c_str()).failed) << text;
        for (size_t size = 0; size <= text.size(); ++size)
            readChecked(text.substr(0, size));
    }
}

TEST(JsonFuzzTest, RandomMutationsNeverCrash)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261215);
    const char interesting[] = "{}[]\":,\\\0 \n-+.eE0123456789tfnu\x80\xff";
    for (int round = 0; round < 4000; ++round)
    {
        std::string text = kDocuments[round % 3];
        const int edits = 1 + int(random() % 8);
        // An erase can empty the text, and the modulo below needs a size above 0.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = random() % text.size();
            // The - 1 drops the literal's terminator; the NUL written inside the list stays a
            // candidate.
            const char byte = random() % 2 ? char(random() % 256) : interesting[random() % (sizeof(interesting) - 1)];
            switch (random() % 4)
            {
                case 0: text[at] = byte; break;
                case 1: text.insert(text.begin() + std::ptrdiff_t(at), byte); break;
                case 2: text.erase(at, 1 + random() % 4); break;
                default: text.insert(at, text.substr(random() % text.size(), 1 + random() % 16)); break;
            }
        }
        readChecked(text);
        // A failed ASSERT in readChecked returns from that helper alone, so the loop has to stop
        // itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
