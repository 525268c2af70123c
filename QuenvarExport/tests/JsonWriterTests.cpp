/*
 * Builds trees by hand and compares the exact text that JsonExporter writes for them, from single
 * scalars to nested containers. The helpers form a short path: writeMember lets a callback fill
 * member "v" of a fresh root, write exports the tree, and member builds the expected text around a
 * value. Whole strings are compared, so a change in spacing, number form or member order fails a
 * test.
 */
#include <QuenvarExport/JsonExporter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace qvExport;

namespace
{
    std::string write(Node& node)
    {
        // The size is passed along with the data, so the copy does not depend on a terminator.
        const qvMemory::String text = JsonExporter::exportTreeIntoString(&node);
        return std::string(text.getData(), text.getSize());
    }

    // The text of a root object whose one member "v" was filled by set.
    template <class F>
    std::string writeMember(F set)
    {
        Node root;
        set(*root.addMember("v"));
        return write(root);
    }

    // Adds the outer object alone. A value that spans several lines must bring its own
    // indentation, as the array of one element in the last test does.
    std::string member(const std::string& value) { return "{\n    \"v\": " + value + "\n}"; }

    // The smallest exportable object: the export fills the node it is handed, and the import stays
    // empty because these tests only write.
    struct Shape : Exportable
    {
        void exportClassToTree(Node* node) override { node->addMember("width")->setAsInt(3); }
        void importClassFromTree(Node*) override {}
    };
}

TEST(JsonWriterTest, ScalarsAndUnsetRoots)
{
    Node node;
    EXPECT_EQ(write(node), "null");
    node.setAsInt(3);
    EXPECT_EQ(write(node), "3");
    node.setAsString("say \"hi\"");
    EXPECT_EQ(write(node), "\"say \\\"hi\\\"\"");
    // No node at all gives an empty text, unlike an unset node, which is written as null.
    EXPECT_EQ(JsonExporter::exportTreeIntoString(nullptr).getSize(), 0u);
}

TEST(JsonWriterTest, ValueFormsOfOneMemberObjects)
{
    struct Case
    {
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(Node&);
        const char* value;
    };
    // Doubles get the shortest digits that read back as the same value, and a whole one keeps ".0"
    // to stay recognisable as floating. A float is widened first, so 0.1f shows the digits of its
    // nearest double, 0.10000000149011612. The integer rows sit at the limits of their types, and
    // negative zero keeps its sign.
    const Case cases[] = {
        {[](Node& n) { n.setAsInt(1); }, "1"},
        {[](Node& n) { n.setAsInt(-5); }, "-5"},
        {[](Node& n) { n.setAsInt(INT32_MIN); }, "-2147483648"},
        {[](Node& n) { n.setAsUint(4294967295u); }, "4294967295"},
        {[](Node& n) { n.setAsLong(5000000000ll); }, "5000000000"},
        {[](Node& n) { n.setAsLong(INT64_MIN); }, "-9223372036854775808"},
        {[](Node& n) { n.setAsUlong(18446744073709551615ull); }, "18446744073709551615"},
        {[](Node& n) { n.setAsFloat(0.1f); }, "0.10000000149011612"},
        {[](Node& n) { n.setAsDouble(0.1); }, "0.1"},
        {[](Node& n) { n.setAsDouble(2.0); }, "2.0"},
        {[](Node& n) { n.setAsDouble(-0.0); }, "-0.0"},
        {[](Node& n) { n.setAsDouble(1e-7); }, "1e-7"},
        {[](Node& n) { n.setAsDouble(1e22); }, "1e22"},
        {[](Node& n) { n.setAsBool(true); }, "true"},
        {[](Node& n) { n.setAsBool(false); }, "false"},
        {[](Node&) {}, "null"},
        // JSON has no form for these: null keeps the text valid.
        {[](Node& n) { n.setAsDouble(std::numeric_limits<double>::quiet_NaN()); }, "null"},
        {[](Node& n) { n.setAsFloat(std::numeric_limits<float>::infinity()); }, "null"},
        {[](Node& n) { n.setAsDouble(-std::numeric_limits<double>::infinity()); }, "null"},
        // Escapes: quote, backslash, the five short forms, other control bytes as \u00XX; the slash and
        // bytes from 127 up unchanged.
        {[](Node& n) { n.setAsString("\"\\\b\t\n\f\r\x01\x1f/\x7f\xc3\xa9"); },
         "\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001F/\x7f\xc3\xa9\""},
        {[](Node& n) { n.setAsString(qvMemory::StringView("a\0b", 3)); }, "\"a\\u0000b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeMember(c.set), member(c.value)) << c.value;
}

TEST(JsonWriterTest, NestingIndentsByFourSpacesAndHasNoFinalLineFeed)
{
    Node root;
    Node* list = root.addMember("list");
    list->addElement()->setAsBool(true);
    // An element that is added but not set stays unset, and is written as null so that it keeps
    // its place in the array.
    list->addElement();
    // Adding a member turns the new element into an object. Its key sits three levels deep, hence
    // twelve spaces.
    list->addElement()->addMember("k")->setAsString("v");
    EXPECT_EQ(write(root), "{\n"
                           "    \"list\": [\n"
                           "        true,\n"
                           "        null,\n"
                           "        {\n"
                           "            \"k\": \"v\"\n"
                           "        }\n"
                           "    ]\n"
                           "}");
}

TEST(JsonWriterTest, MembersFollowMemberOrderAndNatureDecidesWhatIsWritten)
{
    Node root;
    for (const char* name : {"z", "a", "m"})
        root.addMember(name)->setAsInt(1);
    // The expected text is built from the node's own key order, so the test ties the writer to
    // that order without stating what it is.
    std::string expected = "{";
    for (unsigned i = 0; i < root.getMemberCount(); ++i)
        expected += std::string(i ? "," : "") + "\n    \"" +
                    std::string(root.getMemberKey(i).getData(), root.getMemberKey(i).getSize()) + "\": 1";
    EXPECT_EQ(write(root), expected + "\n}");

    // Members hidden by a later value are not written; the value is.
    root.setAsInt(3);
    EXPECT_EQ(write(root), "3");

    // An object whose last member went is written as an empty object.
    Node emptied;
    emptied.addMember("a");
    emptied.deleteMember("a");
    // Deleting the last member leaves the nature at object, which separates this node from an
    // unset one that would be written as null.
    EXPECT_EQ(write(emptied), "{}");
}

TEST(JsonWriterTest, ExportObjectIntoString)
{
    EXPECT_EQ(JsonExporter::exportObjectIntoString(nullptr).getSize(), 0u);
    Shape shape;
    const qvMemory::String text = JsonExporter::exportObjectIntoString(&shape);
    // The exporter supplies the node that the object fills, so a member added there appears at the
    // top level.
    EXPECT_EQ(std::string(text.getData(), text.getSize()), "{\n    \"width\": 3\n}");
}

TEST(JsonWriterTest, ArrayMadeWithoutElementsIsWrittenEmpty)
{
    // setAsArray gives the node its nature without any element. Without that call "v" would be
    // unset and written as null.
    EXPECT_EQ(writeMember([](Node& v) { v.setAsArray(); }), member("[]"));
    // Elements appended afterwards belong to the same array.
    EXPECT_EQ(writeMember([](Node& v) {
                  v.setAsArray();
                  v.addElement()->setAsInt(4);
              }),
              member("[\n        4\n    ]"));
}
