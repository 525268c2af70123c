/*
 * Checks how TreeReader copies values from a parsed tree into bound variables. Variables are bound
 * to member paths first, and nothing is written to them until fill walks a tree. The reader keeps
 * referring to the caller's variables, so one reader can fill them again from other trees. The
 * tests cover conversions, absent members, the order of bindings and what moving a reader does to
 * them.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/TreeReader.h>

#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace qvExport;
using qvTestSupport::textOf;

namespace
{
    // Hands the parsed root over to the caller. A failed parse marks the test as failed and prints
    // the text, but does not stop the test.
    qvMemory::UniquePtr<Node> tree(const char* json)
    {
        ExporterLoadResult result = JsonExporter::importIntoTree(json);
        EXPECT_FALSE(result.failed) << json;
        return std::move(result.root);
    }
}

TEST(TreeReaderTest, FillConvertsAsTheGettersDo)
{
    bool visible = false;
    int width = 99;
    unsigned int count = 7;
    float scale = 0.0f;
    qvMemory::String name("old");
    int label = 5;
    int missing = 42;

    TreeReader reader;
    reader.addBool(visible, "flags.visible");
    reader.addInt(width, "width");
    // The index counts from zero, so this binds the second element, -1, which wraps to 4294967295
    // as an unsigned int.
    reader.addUint(count, "list[1]");
    reader.addFloat(scale, "scale");
    reader.addString(name, "name");
    // The same member is bound twice with different types, and each binding converts it on its
    // own.
    reader.addInt(label, "name");
    reader.addInt(missing, "nowhere");

    qvMemory::UniquePtr<Node> root =
        tree("{\"flags\": {\"visible\": true}, \"width\": 12.7, \"list\": [0, -1], \"scale\": 2,"
             " \"name\": \"box\"}");
    reader.fill(root.get());
    EXPECT_TRUE(visible);
    // 12.7 loses its fraction and is not rounded to 13.
    EXPECT_EQ(width, 12);
    EXPECT_EQ(count, 4294967295u);
    EXPECT_EQ(scale, 2.0f);
    EXPECT_EQ(textOf(name), "box");
    EXPECT_EQ(label, 0); // a string where an int is bound overwrites with 0
    EXPECT_EQ(missing, 42);

    // The String holds a copy: changing the tree afterwards leaves it alone.
    root->getMemberValue("name")->setAsString("changed");
    EXPECT_EQ(textOf(name), "box");

    // A null tree changes nothing; an int member read as String gives the node's (empty) string.
    reader.fill(nullptr);
    EXPECT_EQ(width, 12);
    qvMemory::UniquePtr<Node> other = tree("{\"name\": 3}");
    reader.fill(other.get());
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(width, 12);
}

TEST(TreeReaderTest, BindingsApplyInTheOrderOfAdding)
{
    int value = 0;
    TreeReader reader;
    reader.addInt(value, "a");
    reader.addInt(value, "b");
    // With a = 1 and b = 2 the value goes from 0 to 1 to 2, and the absent c leaves it at 2.
    reader.addInt(value, "c"); // absent: the last binding that finds a node wins
    qvMemory::UniquePtr<Node> root = tree("{\"a\": 1, \"b\": 2}");
    reader.fill(root.get());
    EXPECT_EQ(value, 2);
}

TEST(TreeReaderTest, MovedReaderKeepsItsBindings)
{
    int value = 0;
    TreeReader reader;
    reader.addInt(value, "a");
    TreeReader moved(std::move(reader));
    qvMemory::UniquePtr<Node> root = tree("{\"a\": 1}");
    reader.fill(root.get());
    // The moved-from reader has no bindings left, so filling through it writes nothing.
    EXPECT_EQ(value, 0);
    moved.fill(root.get());
    EXPECT_EQ(value, 1);

    int other = 0;
    TreeReader assigned;
    assigned.addInt(other, "a");
    // Assignment replaces the target's own bindings: afterwards value is filled and other stays 0.
    assigned = std::move(moved);
    root->getMemberValue("a")->setAsInt(5);
    assigned.fill(root.get());
    EXPECT_EQ(value, 5);
    EXPECT_EQ(other, 0);
    moved.fill(root.get());
    TreeReader& self = assigned;
    // Moving a reader onto itself must not empty it, so the next fill still writes 6.
    assigned = std::move(self);
    root->getMemberValue("a")->setAsInt(6);
    assigned.fill(root.get());
    EXPECT_EQ(value, 6);
}
