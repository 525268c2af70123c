/*
 * Pins down the exact results and log messages of GL version parsing, error checking and
 * entry-point loading. A RecordingGl stands in for the driver: tests put a version string or
 * pending errors into it and read back the calls it recorded. GraphicsLogCapture collects what was
 * logged while it is in scope, so loops open a new one for each case and its entries belong to
 * that case alone.
 */
#include <QuenvarGraphics/gles/GlesErrorChecker.h>
#include <QuenvarGraphics/gles/GlesVersion.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

// Walks the numeric codes 0 to 16, so it also fixes the order of the enum's values. Inserting a
// version in the middle shifts the later ones and fails here.
TEST(GlesVersion, TextTable)
{
    // The position in the array is the enum's number: index 7 must give "GL 4.0". Both ends expect
    // "UNKNOWN", 0 as a code of its own and 16 as the first one past WEBGL 2.0.
    const char* const expected[] = {"UNKNOWN", "GL 1.X", "GL 2.X",    "GL 3.0",    "GL 3.1", "GL 3.2",
                                    "GL 3.3",  "GL 4.0", "GL 4.1",    "GL 4.2",    "GL 4.3", "GL 4.4",
                                    "GL 4.5",  "GL 4.6", "WEBGL 1.0", "WEBGL 2.0", "UNKNOWN"};
    for (unsigned int code = 0; code < 17; ++code)
        EXPECT_EQ(glVersionToString(static_cast<GLES_VERSION>(code)), qvMemory::StringView(expected[code])) << code;
}

TEST(GlesVersion, ParseRulesAndTheirLogLines)
{
    struct Case
    {
        const char* text;
        GLES_VERSION version;
    };
    // Text before the number is skipped, as in "OpenGL ES 3.0 Mesa". A minor number without a
    // match falls back to the major's .0: 4.7.0 gives 4.0, and 3.10 gives 3.0 rather than 3.1. A
    // major of 5 ends up as 1.X.
    const Case cases[] = {
        {"4.6.0 NVIDIA 531.79", GL_VERSION_4_6},
        {"3.3.0 - Build 31.0.101.2111", GL_VERSION_3_3},
        {"3.2.0", GL_VERSION_3_2},
        {"OpenGL ES 3.0 Mesa", GL_VERSION_3_0},
        {"4.7.0", GL_VERSION_4_0},
        {"4.0", GL_VERSION_4_0},
        {"3.10", GL_VERSION_3_0},
        {"5.0", GL_VERSION_1_X},
        {"1.5", GL_VERSION_1_X},
        {"2.1 Mesa", GL_VERSION_2_X},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_VERSION_4_5},
    };
    for (const Case& c : cases)
    {
        qvTestSupport::GraphicsLogCapture log;
        EXPECT_EQ(parseGlVersion(c.text), c.version) << c.text;
        // ASSERT stops the test here when the count is wrong, because the next checks index
        // entries[0].
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message,
                  "Found version " + std::string(glVersionToString(c.version).getData()) + " (" + c.text + ").");
        EXPECT_EQ(log.entries[0].source, "GlesRenderer");
    }
}

TEST(GlesVersion, AStringWithoutAFullStopDefaultsToThreeZero)
{
    // No full stop, no characters and no string at all share one result; null appears in the
    // message as empty quotes.
    const char* const texts[] = {"OpenGL", "", nullptr};
    for (const char* text : texts)
    {
        qvTestSupport::GraphicsLogCapture log;
        EXPECT_EQ(parseGlVersion(text), GL_VERSION_3_0);
        EXPECT_TRUE(
            log.contains("Could not find GL version from '" + std::string(text ? text : "") + "', defaulting to 3.0.",
                         "GlesRenderer"));
    }
}

TEST(GlesVersion, DetectionReadsTheContextsVersionString)
{
    RecordingGl rec;
    rec.versionString = "3.3.0 - Build 31.0.101.2111";
    qvTestSupport::GraphicsLogCapture log;
    EXPECT_EQ(detectGlVersion(), GL_VERSION_3_3);
    // Comparing the whole call list proves that detection makes a single glGetString call and no
    // other recorded GL call.
    EXPECT_EQ(rec.calls, std::vector<std::string>{RecordingGl::text("glGetString", GL_VERSION)});
}

TEST(GlesErrorChecker, LogsOnePendingErrorWithItsName)
{
    RecordingGl rec;
    struct Case
    {
        GLenum error;
        const char* name;
    };
    // The last code has no name in the checker: it must still be logged and reported as a failure,
    // as "UNKNOWN".
    const Case cases[] = {{GL_INVALID_ENUM, "GL_INVALID_ENUM"},
                          {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
                          {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
                          {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
                          {0x0507, "UNKNOWN"}};
    for (const Case& c : cases)
    {
        qvTestSupport::GraphicsLogCapture log;
        rec.pendingErrors = {c.error};
        EXPECT_FALSE(GlesErrorChecker::checkErrors("Deleting buffer - 1"));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message,
                  std::string("Error while doing a GL operation (Deleting buffer - 1) : ") + c.name);
        EXPECT_EQ(log.entries[0].source, "GlesErrorChecker");
        // The first call consumed the error, so the second returns true and the log stays at one
        // entry.
        EXPECT_TRUE(GlesErrorChecker::checkErrors("Deleting buffer - 1"));
        EXPECT_EQ(log.entries.size(), 1u);
    }
}

TEST(GlesErrorChecker, ReadsOnlyOneErrorPerCall)
{
    RecordingGl rec;
    // Two queued errors take two failing calls to drain, in queue order; the third call finds
    // none, logs nothing, and so leaves "second" as the last message.
    rec.pendingErrors = {GL_INVALID_VALUE, GL_INVALID_ENUM};
    qvTestSupport::GraphicsLogCapture log;
    EXPECT_FALSE(GlesErrorChecker::checkErrors("first"));
    EXPECT_FALSE(GlesErrorChecker::checkErrors("second"));
    EXPECT_TRUE(GlesErrorChecker::checkErrors("third"));
    EXPECT_EQ(log.lastMessage(), "Error while doing a GL operation (second) : GL_INVALID_ENUM");
    EXPECT_EQ(rec.callsOf("glGetError").size(), 3u);
}

TEST(GlesEntryPoints, FillingReportsRequiredEntriesOnlyAndSkipsSwapInterval)
{
    // Static, so the lambdas can return its address without capturing anything. The address only
    // has to be non-null; no entry is called through it.
    static int target = 0;
    // Every name resolves except the swap-interval extension.
    auto allButSwap = [](const char* name) -> void* {
        return std::string(name) == "wglSwapIntervalEXT" ? nullptr : &target;
    };
    GlFunctions table;
    const char* missing = nullptr;
    EXPECT_EQ(fillGlFunctions(table, allButSwap, &missing), 0);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(table.glPixelStorei), nullptr);
    EXPECT_EQ(table.wglSwapIntervalEXT, nullptr);

    auto noFramebuffers = [](const char* name) -> void* {
        return std::string(name).find("Framebuffer") != std::string::npos ? nullptr : &target;
    };
    // The return value counts the required entries that were not found, while missing receives the
    // first of their names.
    EXPECT_EQ(fillGlFunctions(table, noFramebuffers, &missing), 5);
    EXPECT_STREQ(missing, "glBindFramebuffer");
}
