/*
 * Checks how the system's build text and version are derived, first from fixed inputs and then on
 * the running machine. The table passes raw registry results straight to formatBuild, so failed or
 * odd reads can be tested without a registry. The live part checks only how label, version and
 * build agree with each other.
 */
#include <QuenvarDebug/SystemDetector.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvDebug;

namespace
{
    std::string text(const qvMemory::String& s) { return std::string(s.getData() ? s.getData() : "", s.getSize()); }
}

TEST(SystemDetector, BuildTextFromRegistryValues)
{
    struct Case
    {
        // Printed when a case fails, to tell which row it was.
        const char* what;
        std::string buffer;
        // The size the read reports, given separately from the contents so that the two can
        // disagree.
        uint32_t byteCount;
        bool read;
        uint32_t revision;
        const char* expected;
    };
    // A count of 51 exceeds the 50-byte buffer and gives an empty text, as do a failed read and a
    // count of 0. With "12" and a count of 5, the text ends at the first NUL. The largest revision
    // checks that it is printed unsigned.
    const Case cases[] = {
        {"build and revision", std::string("19045\0", 6), 6, true, 3448, "19045.3448"},
        {"no revision value", std::string("19045\0", 6), 6, true, 0, "19045.0"},
        {"missing build", std::string(), 0, false, 12, ""},
        {"failed read with a stale count", std::string("99999\0", 6), 6, false, 1, ""},
        {"count beyond the buffer", std::string("123\0", 4), 51, true, 1, ""},
        {"count of zero", std::string(), 0, true, 7, ""},
        {"NUL inside the count", std::string("12\0\0\0", 5), 5, true, 4294967295u, "12.4294967295"},
    };
    for (const Case& c : cases)
    {
        // Zeroed for each case, because copy adds no NUL of its own.
        char buffer[50] = {};
        c.buffer.copy(buffer, c.buffer.size());
        EXPECT_EQ(text(SystemDetector::formatBuild(buffer, sizeof(buffer), c.byteCount, c.read, c.revision)), c.expected)
            << c.what;
    }
}

TEST(SystemDetector, VersionAndLiveValues)
{
    EXPECT_EQ(SystemDetector::decideVersion(10), WINDOWS_10);
    EXPECT_EQ(SystemDetector::decideVersion(6), OTHER_VERSION);
    EXPECT_EQ(SystemDetector::decideVersion(0), OTHER_VERSION);
    // No version or build number is pinned: only that the system tells something consistent.
    EXPECT_FALSE(SystemDetector::getSystemBuild().empty());
    if (SystemDetector::getSystemLabel() == WINDOWS)
    {
        EXPECT_EQ(SystemDetector::getSystemVersion(), WINDOWS_10);
        const std::string build = text(SystemDetector::getSystemBuild());
        // A dot that is not the first character means that a build number stands before the
        // revision.
        EXPECT_NE(build.find('.'), std::string::npos);
        EXPECT_NE(build.front(), '.');
    }
    else
        EXPECT_EQ(SystemDetector::getSystemVersion(), OTHER_VERSION);
}
