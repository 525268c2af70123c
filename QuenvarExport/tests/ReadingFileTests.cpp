/*
 * Checks how error texts name the declaration file that is being read. A ReadingFile object puts
 * its name in force for as long as it lives, and the failure lines and the refused-member text
 * take up that name when they are built, not when the text was parsed. So the tests parse once,
 * outside any scope, and build the same message again under different scopes. The last test does
 * this on short-lived threads and then settles the block count kept by ThreadEndMemoryReuse.
 */
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/ReadingFile.h>

#include <testSupport/EngineText.h>
#include <testSupport/ThreadEndMemoryReuse.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using qvTestSupport::textOf;

namespace
{
    // Picks the second failure line, index 1, which carries the heading with the file name. The
    // index is not checked, so callers first assert that the result failed.
    std::string heading(const qvExport::ExporterLoadResult& result)
    {
        return textOf(qvExport::parseFailureLines(result, "reader")[1].message);
    }
}

// A file read while reading another (a set's listed files) is named while it is read, and the outer file
// again after it.
TEST(ReadingFile, NestedFilesAreNamedEachInItsTurn)
{
    // An object that is never closed fails to parse. The result is reused at every depth below, so
    // a change in the text can come from the scopes alone.
    const qvExport::ExporterLoadResult broken = qvExport::JsonExporter::importIntoTree("{");
    ASSERT_TRUE(broken.failed);
    EXPECT_EQ(heading(broken), "Object Declaration parse error :");
    {
        const qvExport::ReadingFile set("project.qvs");
        EXPECT_EQ(heading(broken), "Object Declaration parse error : project.qvs");
        {
            // The inner name replaces the outer one instead of being joined to it, and leaving the
            // block must bring the outer one back.
            const qvExport::ReadingFile listed("sub/textures.json");
            EXPECT_EQ(heading(broken), "Object Declaration parse error : sub/textures.json");
        }
        EXPECT_EQ(heading(broken), "Object Declaration parse error : project.qvs");
    }
    EXPECT_EQ(heading(broken), "Object Declaration parse error :");
    EXPECT_TRUE(qvExport::ReadingFile::current().getSize() == 0);
}

TEST(ReadingFile, TheRefusedMemberLineNamesTheFileTheEntryAndTheKey)
{
    // Both documents are valid JSON: a member of the wrong kind is reported by whoever asks for
    // it, not by the parser.
    const qvExport::ExporterLoadResult named = qvExport::JsonExporter::importIntoTree(R"({"name": "target", "width": "wide"})");
    const qvExport::ExporterLoadResult unnamed = qvExport::JsonExporter::importIntoTree(R"({"textures": 5})");
    ASSERT_NE(named.root.get(), nullptr);
    ASSERT_NE(unnamed.root.get(), nullptr);
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*named.root, "width", "a whole number")),
              "entry 'target', key 'width' is not a whole number. The key is ignored.");
    const qvExport::ReadingFile file("textures.json");
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*named.root, "width", "a whole number")),
              "textures.json : entry 'target', key 'width' is not a whole number. The key is ignored.");
    // This root has no name member, so the entry part is left out of the text and the key follows
    // the file directly.
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*unnamed.root, "textures", "an array")),
              "textures.json : key 'textures' is not an array. The key is ignored.");
}

// Declarations are read on the loading workers, whose threads end while the program goes on: what the
// readers keep per thread must not be read once a thread's end has begun.
TEST(ReadingFile, AThreadThatReadAFileAndReportedItsFailureEndsCleanly)
{
    using qvTestSupport::ThreadEndMemoryReuse;
    constexpr int THREADS = 4;
    const qvExport::ExporterLoadResult broken = qvExport::JsonExporter::importIntoTree("{");
    ASSERT_TRUE(broken.failed);
    // Sized before the threads start, so each thread writes to its own element and the vector
    // never grows.
    std::vector<std::string> seen(THREADS);
    ThreadEndMemoryReuse::reserveFor(THREADS);
    // Each thread is joined before the next one starts, so they run one after another and the
    // shared vector needs no lock.
    for (int i = 0; i < THREADS; ++i)
        std::thread([&, i]() {
            {
                const qvExport::ReadingFile set("project.qvs");
                const qvExport::ReadingFile listed("textures/listed-by-a-set-with-a-long-name.json");
                seen[static_cast<size_t>(i)] = heading(broken);
            }
            // Both scopes have closed here, so the second heading must carry no file name while
            // the thread is still running.
            seen[static_cast<size_t>(i)] += " | " + heading(broken);
            ThreadEndMemoryReuse::whenThisThreadEnds();
        }).join();

    for (const std::string& text : seen)
        EXPECT_EQ(text, "Object Declaration parse error : textures/listed-by-a-set-with-a-long-name.json | "
                        "Object Declaration parse error :");
    EXPECT_EQ(ThreadEndMemoryReuse::release(), THREADS * ThreadEndMemoryReuse::BLOCKS_PER_THREAD);
}
