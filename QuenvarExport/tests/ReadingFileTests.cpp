#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/ReadingFile.h>

#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <string>

using qvTestSupport::textOf;

namespace
{
    std::string heading(const qvExport::ExporterLoadResult& result)
    {
        return textOf(qvExport::parseFailureLines(result, "reader")[1].message);
    }
}

// A file read while reading another (a set's listed files) is named while it is read, and the outer file
// again after it.
TEST(ReadingFile, NestedFilesAreNamedEachInItsTurn)
{
    const qvExport::ExporterLoadResult broken = qvExport::JsonExporter::importIntoTree("{");
    ASSERT_TRUE(broken.failed);
    EXPECT_EQ(heading(broken), "Object Declaration parse error :");
    {
        const qvExport::ReadingFile set("project.qvs");
        EXPECT_EQ(heading(broken), "Object Declaration parse error : project.qvs");
        {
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
    const qvExport::ExporterLoadResult named = qvExport::JsonExporter::importIntoTree(R"({"name": "target", "width": "wide"})");
    const qvExport::ExporterLoadResult unnamed = qvExport::JsonExporter::importIntoTree(R"({"textures": 5})");
    ASSERT_NE(named.root.get(), nullptr);
    ASSERT_NE(unnamed.root.get(), nullptr);
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*named.root, "width", "a whole number")),
              "entry 'target', key 'width' is not a whole number. The key is ignored.");
    const qvExport::ReadingFile file("textures.json");
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*named.root, "width", "a whole number")),
              "textures.json : entry 'target', key 'width' is not a whole number. The key is ignored.");
    EXPECT_EQ(textOf(qvExport::refusedMemberText(*unnamed.root, "textures", "an array")),
              "textures.json : key 'textures' is not an array. The key is ignored.");
}
