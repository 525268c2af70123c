/*
 * Reads JSON text into node trees and then ends or reshapes those trees in many ways: freed on
 * another thread, cut apart, copied, moved from, edited by hand, or abandoned when the read fails.
 * A typical test reads a text, checks failed before touching root, changes or drops part of the
 * tree, and then looks up what should be left. The load result owns the tree through root, so
 * plain Node pointers taken from it are borrowed and end with the node they point to. Surviving
 * nodes are checked after the frees, because that is when a node still tied to released storage
 * would show.
 */
#include <QuenvarExport/JsonExporter.h>

#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace qvExport;
using qvTestSupport::textOf;

namespace
{
    // Enough nodes to fill several of the reader's node slabs.
    std::string bigDocument(int entries)
    {
        // Entry i reads {"id": i, "tags": ["a", "b"]}, so list[7].id is 7 and a test can recognise
        // an entry by its index. The comma goes before each entry except the first, and zero
        // entries give an empty list.
        std::string text = "{\"list\": [";
        for (int i = 0; i < entries; ++i)
            text += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"tags\": [\"a\", \"b\"]}";
        return text + "]}";
    }
}

TEST(JsonTreeLifetimeTest, TreesReadOnSeveralThreadsAreFreedOnAnother)
{
    const std::string text = bigDocument(3000);
    // Sized before the threads start: each reader keeps a reference to its element, which a
    // growing vector would invalidate.
    std::vector<ExporterLoadResult> results(4);
    std::vector<std::thread> readers;
    // Each reader writes to its own result and merely reads the shared text, so no lock is needed.
    for (ExporterLoadResult& result : results)
        readers.emplace_back([&result, &text] { result = JsonExporter::importIntoTree(text.c_str()); });
    // The joins must come before the checks, as they make the readers' writes visible to this
    // thread.
    for (std::thread& reader : readers)
        reader.join();
    for (ExporterLoadResult& result : results)
    {
        ASSERT_FALSE(result.failed);
        // Ids run from 0 to 2999, so the last entry shows that the whole list was read.
        EXPECT_EQ(result.root->getMemberValue("list[2999].id")->getValueAsInt(), 2999);
    }
    // This thread read none of the trees, so every node is destroyed away from the thread that
    // built it. Joining at once also orders the clear before the check on the vector.
    std::thread([&results] { results.clear(); }).join();
    EXPECT_TRUE(results.empty());
}

TEST(JsonTreeLifetimeTest, PartsOfAReadTreeDieAloneAndTheRestStaysUsable)
{
    // The text is a temporary that dies with this statement, so whatever is looked up later must
    // be held by the tree itself.
    ExporterLoadResult result = JsonExporter::importIntoTree(bigDocument(2000).c_str());
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    // Nodes added later get blocks of their own and live beside the read ones.
    root->addMember("extra")->addMember("x")->setAsInt(1);
    // The copy is taken before the delete and owns its own nodes, so tags[1] can still be read
    // from it once the list is gone.
    Node copy(*root->getMemberValue("list[1500]"));
    root->deleteMember("list");
    EXPECT_EQ(root->getMemberCount(), 1u);
    EXPECT_EQ(root->getMemberValue("extra.x")->getValueAsInt(), 1);
    EXPECT_EQ(copy.getMemberValue("tags[1]")->getValueAsString(), "b");
    // Replacing the root's content frees the old subtree while the new one lives in the same slabs.
    ExporterLoadResult other = JsonExporter::importIntoTree(bigDocument(10).c_str());
    *root = std::move(*other.root);
    // The node freed here has already given its content to root, so list[9], the last of the ten
    // entries, must still be there.
    other.root.reset();
    EXPECT_EQ(root->getMemberValue("list[9].id")->getValueAsInt(), 9);
}

TEST(JsonTreeLifetimeTest, NodesMovedOutOfAReadTreeOutliveIt)
{
    ExporterLoadResult result = JsonExporter::importIntoTree(bigDocument(500).c_str());
    ASSERT_FALSE(result.failed);
    // The three moves cover an object, a single string and an array. The first two construct a new
    // node and the third assigns to an existing one.
    Node object(std::move(*result.root->getMemberValue("list[7]")));
    Node text(std::move(*result.root->getMemberValue("list[8].tags[1]")));
    Node assigned;
    assigned = std::move(*result.root->getMemberValue("list[9].tags"));
    // The sources are left empty, as after any move.
    EXPECT_EQ(result.root->getMemberValue("list[7]")->getMemberCount(), 0u);
    EXPECT_TRUE(result.root->getMemberValue("list[8].tags[1]")->getValueAsString().empty());
    // From here on the read tree is gone, and the moved nodes must stand without it.
    result.root.reset();

    EXPECT_EQ(object.getMemberValue("id")->getValueAsInt(), 7);
    EXPECT_EQ(textOf(object.getMemberValue("tags[0]")->getValueAsString()), "a");
    EXPECT_EQ(text.getNodeValueType(), NODE_VALUE_TYPE_STRING);
    EXPECT_EQ(textOf(text.getValueAsString()), "b");
    // An assertion rather than an expectation, because the next check dereferences element 1.
    ASSERT_EQ(assigned.getArraySize(), 2u);
    EXPECT_EQ(textOf(assigned.getArrayElement(1)->getValueAsString()), "b");
    // What was moved out can still grow.
    object.addMember("more")->setAsString("x");
    assigned.addElement()->setAsInt(3);
    EXPECT_EQ(textOf(JsonExporter::exportTreeIntoString(&assigned)), "[\n    \"a\",\n    \"b\",\n    3\n]");
}

TEST(JsonTreeLifetimeTest, ReadNodesChangedByHandKeepTheirChangesUntilTheTreeDies)
{
    // Each member takes a different edit: s gets a longer string, n turns from a number into an
    // object, o gains and loses a member, l grows, and d is replaced whole.
    ExporterLoadResult result =
        JsonExporter::importIntoTree("{\"s\": \"short\", \"n\": 1, \"o\": {\"a\": 1}, \"l\": [1, 2], \"d\": {\"x\": 1}}");
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    const std::string longText(300, 'q');
    root->getMemberValue("s")->setAsString(longText.c_str());
    Node* n = root->getMemberValue("n");
    // Hands the node its own string, so the setter reads from the very node it is changing.
    n->setAsString(n->getValueAsString());
    n->addMember("child")->setAsString("c");
    root->getMemberValue("o")->addMember("b")->setAsInt(2);
    // Appends 0 to 19 behind the elements 1 and 2 that were read. That makes 2 + 20 = 22 elements,
    // with l[1] still 2 and l[21] holding 21 - 2 = 19.
    for (int i = 0; i < 20; ++i)
        root->getMemberValue("l")->addElement()->setAsInt(i);
    Node replacement;
    // This subtree was not made by the reader, yet a node of the read tree takes it over and later
    // frees it.
    replacement.addMember("r")->setAsString("from the heap");
    *root->getMemberValue("d") = std::move(replacement);
    // b was added before a is deleted, so o ends with one member, and that member has to be b.
    root->getMemberValue("o")->deleteMember("a");

    EXPECT_EQ(textOf(root->getMemberValue("s")->getValueAsString()), longText);
    EXPECT_EQ(textOf(root->getMemberValue("n.child")->getValueAsString()), "c");
    EXPECT_EQ(root->getMemberValue("o")->getMemberCount(), 1u);
    EXPECT_EQ(root->getMemberValue("o.b")->getValueAsInt(), 2);
    ASSERT_EQ(root->getMemberValue("l")->getArraySize(), 22u);
    EXPECT_EQ(root->getMemberValue("l[1]")->getValueAsInt(), 2);
    EXPECT_EQ(root->getMemberValue("l[21]")->getValueAsInt(), 19);
    EXPECT_EQ(textOf(root->getMemberValue("d.r")->getValueAsString()), "from the heap");
    EXPECT_EQ(root->getMemberValue("d.x"), nullptr);
}

TEST(JsonTreeLifetimeTest, AReadNodeTakesTheSubtreeOfAnotherReadTree)
{
    ExporterLoadResult target = JsonExporter::importIntoTree("{\"slot\": {\"old\": \"gone\"}, \"keep\": \"kept\"}");
    ExporterLoadResult source = JsonExporter::importIntoTree(bigDocument(50).c_str());
    ASSERT_FALSE(target.failed);
    ASSERT_FALSE(source.failed);
    *target.root->getMemberValue("slot") = std::move(*source.root->getMemberValue("list[42]"));
    // Entry 42 now belongs to the target alone, and its id and tags must outlive the tree they
    // were read in.
    source.root.reset();
    EXPECT_EQ(target.root->getMemberValue("slot.id")->getValueAsInt(), 42);
    EXPECT_EQ(textOf(target.root->getMemberValue("slot.tags[1]")->getValueAsString()), "b");
    // Assignment replaces the slot's content instead of merging into it, while the sibling "keep"
    // is left alone.
    EXPECT_EQ(target.root->getMemberValue("slot.old"), nullptr);
    EXPECT_EQ(textOf(target.root->getMemberValue("keep")->getValueAsString()), "kept");
}

TEST(JsonTreeLifetimeTest, AFailedReadFreesWhatItHadBuilt)
{
    // Open objects and arrays at the error hold built members and elements, large objects among them.
    std::string text = "{\"done\": {\"a\": [1, 2]}, \"open\": {";
    // Adds m0 to m39, each an object holding a string of 40 characters, so "open" is already large
    // when the read fails.
    for (int i = 0; i < 40; ++i)
        text += "\"m" + std::to_string(i) + "\": {\"v\": \"" + std::string(40, 'v') + "\"}, ";
    // Repeats the name m5 with another kind of value, then stops where a value is due. Five
    // containers are still open: the root, "open", "last", the object in it and "x".
    text += "\"m5\": [1], \"last\": [1, {\"x\": [2, ";
    const ExporterLoadResult result = JsonExporter::importIntoTree(text.c_str());
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.root.get(), nullptr);
    // The text is valid up to its end, so the error offset equals its length.
    EXPECT_EQ(result.errorOffset, static_cast<int32_t>(text.size()));
}

TEST(JsonTreeLifetimeTest, ALargeReadObjectKeepsFindingItsMembersThroughEdits)
{
    std::string text = "{";
    // Each value equals the number in its name, which the checks after the edits rely on.
    for (int i = 0; i < 40; ++i)
        text += (i ? ", \"m" : "\"m") + std::to_string(i) + "\": " + std::to_string(i);
    ExporterLoadResult result = JsonExporter::importIntoTree((text + "}").c_str());
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    for (int i = 0; i < 40; i += 2)
        root->deleteMember(("m" + std::to_string(i)).c_str());
    for (int i = 40; i < 100; ++i)
        root->addMember(("m" + std::to_string(i)).c_str())->setAsInt(i);
    // 40 members were read, 20 even ones deleted and 60 added: 40 - 20 + 60 = 80.
    ASSERT_EQ(root->getMemberCount(), 80u);
    for (int i = 0; i < 100; ++i)
    {
        const Node* member = root->getMemberValue(("m" + std::to_string(i)).c_str());
        // Even names from m40 up were added after the deletions, so they must be found.
        if (i < 40 && i % 2 == 0)
            EXPECT_EQ(member, nullptr) << i;
        else
        {
            ASSERT_NE(member, nullptr) << i;
            EXPECT_EQ(member->getValueAsInt(), i);
        }
    }
    // Down to a few members, found by a scan again.
    for (int i = 1; i < 100; ++i)
        if (i != 77)
            root->deleteMember(("m" + std::to_string(i)).c_str());
    // The loop also named members that were already gone, such as m2, and deleting those changes
    // nothing.
    ASSERT_EQ(root->getMemberCount(), 1u);
    EXPECT_EQ(root->getMemberValue("m77")->getValueAsInt(), 77);
}

TEST(JsonTreeLifetimeTest, AlikeSiblingsOfOtherSizesReadAndGrowWhole)
{
    // Runs of objects and arrays of one size, broken by smaller and larger ones.
    const ExporterLoadResult result = JsonExporter::importIntoTree(
        "[{\"a\": 1, \"b\": [1, 2]}, {\"a\": 2, \"b\": [3, 4]}, {\"a\": 3, \"b\": [5, 6]}, {\"a\": 4},"
        " {\"a\": 5, \"b\": [7, 8], \"c\": [9, 10, 11]}, {\"a\": 6, \"b\": [12]}]");
    ASSERT_FALSE(result.failed);
    const Node* root = result.root.get();
    ASSERT_EQ(root->getArraySize(), 6u);
    const unsigned expectedMembers[] = {2, 2, 2, 1, 3, 2};
    for (unsigned i = 0; i < 6; ++i)
    {
        // A const node still hands out mutable children, so the entries can be grown through the
        // const result.
        Node* entry = root->getArrayElement(i);
        ASSERT_EQ(entry->getMemberCount(), expectedMembers[i]) << i;
        EXPECT_EQ(entry->getMemberValue("a")->getValueAsInt(), int(i + 1));
        // Grows each entry past the size it was read with: the fourth goes from 1 member to 6, the
        // fifth from 3 to 8.
        for (int k = 0; k < 5; ++k)
            entry->addMember(("x" + std::to_string(k)).c_str())->setAsInt(k);
        // The fourth entry has no "b", so the lookup gives null and nothing is appended there.
        if (Node* list = entry->getMemberValue("b"))
            list->addElement()->setAsInt(-1);
    }
    EXPECT_EQ(root->getArrayElement(3)->getMemberCount(), 6u);
    // "c" was not appended to, so it must keep its three elements although its neighbours grew.
    EXPECT_EQ(root->getArrayElement(4)->getMemberValue("c")->getArraySize(), 3u);
    ASSERT_EQ(root->getArrayElement(5)->getMemberValue("b")->getArraySize(), 2u);
    EXPECT_EQ(root->getArrayElement(5)->getMemberValue("b[1]")->getValueAsInt(), -1);
    EXPECT_EQ(root->getArrayElement(2)->getMemberValue("b[2]")->getValueAsInt(), -1);
    EXPECT_EQ(root->getArrayElement(4)->getMemberValue("x4")->getValueAsInt(), 4);
}
