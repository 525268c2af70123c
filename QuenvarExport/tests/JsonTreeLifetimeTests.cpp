#include <QuenvarExport/JsonExporter.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace qvExport;

namespace
{
    // Enough nodes to fill several of the reader's node slabs.
    std::string bigDocument(int entries)
    {
        std::string text = "{\"list\": [";
        for (int i = 0; i < entries; ++i)
            text += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"tags\": [\"a\", \"b\"]}";
        return text + "]}";
    }
}

TEST(JsonTreeLifetimeTest, TreesReadOnSeveralThreadsAreFreedOnAnother)
{
    const std::string text = bigDocument(3000);
    std::vector<ExporterLoadResult> results(4);
    std::vector<std::thread> readers;
    for (ExporterLoadResult& result : results)
        readers.emplace_back([&result, &text] { result = JsonExporter::importIntoTree(text.c_str()); });
    for (std::thread& reader : readers)
        reader.join();
    for (ExporterLoadResult& result : results)
    {
        ASSERT_FALSE(result.failed);
        EXPECT_EQ(result.root->getMemberValue("list[2999].id")->getValueAsInt(), 2999);
    }
    std::thread([&results] { results.clear(); }).join();
    EXPECT_TRUE(results.empty());
}

TEST(JsonTreeLifetimeTest, PartsOfAReadTreeDieAloneAndTheRestStaysUsable)
{
    ExporterLoadResult result = JsonExporter::importIntoTree(bigDocument(2000).c_str());
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    // Nodes added later get blocks of their own and live beside the read ones.
    root->addMember("extra")->addMember("x")->setAsInt(1);
    Node copy(*root->getMemberValue("list[1500]"));
    root->deleteMember("list");
    EXPECT_EQ(root->getMemberCount(), 1u);
    EXPECT_EQ(root->getMemberValue("extra.x")->getValueAsInt(), 1);
    EXPECT_EQ(copy.getMemberValue("tags[1]")->getValueAsString(), "b");
    // Replacing the root's content frees the old subtree while the new one lives in the same slabs.
    ExporterLoadResult other = JsonExporter::importIntoTree(bigDocument(10).c_str());
    *root = std::move(*other.root);
    other.root.reset();
    EXPECT_EQ(root->getMemberValue("list[9].id")->getValueAsInt(), 9);
}
