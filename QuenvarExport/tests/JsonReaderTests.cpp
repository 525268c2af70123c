/*
 * Checks how JSON text becomes a node tree and what is reported when it cannot. Most tests pass a
 * text through read, then look at the nodes by name, path or index, or compare the message, offset
 * and report of a failure. Others write a tree out and import it again to show that types, names
 * and values survive. The tests share no state except the LogManager receiver, which the nesting
 * test sets and clears around its one call.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/LogManager.h>

#include <testSupport/CapturingLogger.h>
#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace qvExport;
using qvTestSupport::textOf;

namespace
{
    // Passes data and size rather than a C string, so NUL bytes inside the text reach the
    // importer.
    ExporterLoadResult read(const std::string& text)
    {
        return JsonExporter::importIntoTree(qvMemory::StringView(text.data(), text.size()));
    }

    // The line with the parser's own words for the error. Without a line feed rfind gives npos,
    // and npos + 1 wraps to 0, so the whole text comes back.
    std::string lastLine(const qvMemory::String& report)
    {
        const std::string text = textOf(report);
        return text.substr(text.rfind('\n') + 1);
    }
}

// Integers take the first type that holds them, in the order int, uint, long, ulong, and become
// doubles beyond that. The cases sit on both sides of each limit: 2147483647 is an int, 2147483648
// a uint. A fraction or an exponent makes a double whatever the value, so 1.0 and 1e2 are not
// ints.
TEST(JsonReaderTest, NumberBoundariesLandInTheirNodeTypes)
{
    struct Case
    {
        const char* number;
        NODE_VALUE_TYPE type;
    };
    const Case cases[] = {
        {"0", NODE_VALUE_TYPE_INT},
        {"-0", NODE_VALUE_TYPE_INT},
        {"2147483647", NODE_VALUE_TYPE_INT},
        {"-2147483648", NODE_VALUE_TYPE_INT},
        {"2147483648", NODE_VALUE_TYPE_UINT},
        {"4294967295", NODE_VALUE_TYPE_UINT},
        {"4294967296", NODE_VALUE_TYPE_LONG},
        {"-2147483649", NODE_VALUE_TYPE_LONG},
        {"9223372036854775807", NODE_VALUE_TYPE_LONG},
        {"-9223372036854775808", NODE_VALUE_TYPE_LONG},
        {"9223372036854775808", NODE_VALUE_TYPE_ULONG},
        {"18446744073709551615", NODE_VALUE_TYPE_ULONG},
        {"18446744073709551616", NODE_VALUE_TYPE_DOUBLE},
        {"-9223372036854775809", NODE_VALUE_TYPE_DOUBLE},
        {"1.0", NODE_VALUE_TYPE_DOUBLE},
        {"1e2", NODE_VALUE_TYPE_DOUBLE},
        {"-0.5", NODE_VALUE_TYPE_DOUBLE},
    };
    for (const Case& c : cases)
    {
        const std::string member = std::string("{\"n\": ") + c.number + "}";
        const std::string element = std::string("[") + c.number + "]";
        // The same number is read as a member and as an element because the builder finds the
        // target node differently: Key prepares a member's node, while an array makes a new
        // element for each value.
        for (const std::string& text : {member, element})
        {
            ExporterLoadResult result = read(text);
            ASSERT_FALSE(result.failed) << text;
            Node* node = text[0] == '{' ? result.root->getMemberValue("n") : result.root->getArrayElement(0);
            ASSERT_NE(node, nullptr) << text;
            EXPECT_EQ(node->getNodeValueType(), c.type) << text;
            // The value survives: written back it reads the same digits, doubles aside.
            if (c.type != NODE_VALUE_TYPE_DOUBLE && std::strcmp(c.number, "-0") != 0)
            {
                // Alone in its own node the number is written as a bare scalar. The text is
                // compared directly, since reading a scalar root back would store nothing. "-0" is
                // left out above because as an int it loses its sign and is written as "0".
                Node single;
                single = *node;
                EXPECT_EQ(textOf(JsonExporter::exportTreeIntoString(&single)), c.number);
            }
        }
    }
    ExporterLoadResult exact = read("[18446744073709551615, -9223372036854775808, 1e2]");
    // The values at both ends of the 64-bit ranges have to arrive exactly; a detour through double
    // would round the first to 18446744073709551616.
    EXPECT_EQ(exact.root->getArrayElement(0)->getValueAsUlong(), 18446744073709551615ull);
    EXPECT_EQ(exact.root->getArrayElement(1)->getValueAsLong(), INT64_MIN);
    EXPECT_EQ(exact.root->getArrayElement(2)->getValueAsDouble(), 100.0);
}

TEST(JsonReaderTest, ScalarsStringsAndStructure)
{
    ExporterLoadResult result = read(" {\"s\": \"a\\\"b\\u00e9\\n\", \"t\": true, \"f\": false, \"z\": null,"
                                     " \"o\": {\"x\": [1, \"two\", [3], {\"y\": 4}]}, \"e\": {}, \"ea\": []} ");
    ASSERT_FALSE(result.failed);
    EXPECT_TRUE(result.message.empty());
    EXPECT_TRUE(result.report.empty());
    // A success also has offset 0, as does an error at the first byte, so callers have to test
    // failed and not the offset.
    EXPECT_EQ(result.errorOffset, 0);
    Node* root = result.root.get();
    EXPECT_EQ(root->getNodeNature(), NODE_NATURE_OBJECT);
    EXPECT_EQ(textOf(root->getMemberValue("s")->getValueAsString()), "a\"b\xc3\xa9\n");
    EXPECT_TRUE(root->hasChild("t", NODE_VALUE_TYPE_BOOL) && root->getMemberValue("t")->getValueAsBool());
    EXPECT_TRUE(root->hasChild("f", NODE_VALUE_TYPE_BOOL) && !root->getMemberValue("f")->getValueAsBool());
    // null, {} and [] make their member but store nothing in it.
    for (const char* unset : {"z", "e", "ea"})
        EXPECT_TRUE(root->hasChild(unset, NODE_NATURE_UNSET)) << unset;
    // A lookup by string follows dots as a path: member "o", then its member "x".
    Node* x = root->getMemberValue("o.x");
    ASSERT_EQ(x->getArraySize(), 4u);
    EXPECT_EQ(x->getArrayElement(0)->getValueAsInt(), 1);
    EXPECT_EQ(textOf(x->getArrayElement(1)->getValueAsString()), "two");
    EXPECT_EQ(x->getArrayElement(2)->getArrayElement(0)->getValueAsInt(), 3);
    EXPECT_EQ(x->getArrayElement(3)->getMemberValue("y")->getValueAsInt(), 4);
}

TEST(JsonReaderTest, DescriptionFileOfTheFixtures)
{
    // Binary mode keeps the file's bytes as they are, with no line-end conversion on platforms
    // that do one.
    std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/gridWindow.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty text, so a wrong fixture path stops here instead
    // of showing up as an import failure.
    ASSERT_FALSE(text.empty());
    ExporterLoadResult result = read(text);
    ASSERT_FALSE(result.failed) << textOf(result.report);
    Node* root = result.root.get();
    EXPECT_EQ(textOf(root->getMemberValue("title")->getValueAsString()), "Tools \xc3\xa9 \"quoted\"\n");
    EXPECT_EQ(root->getMemberValue("area.y")->getValueAsInt(), -20);
    EXPECT_EQ(root->getMemberValue("area.height")->getValueAsDouble(), 250.0);
    Node* components = root->getMemberValue("layout.components");
    ASSERT_EQ(components->getArraySize(), 2u);
    EXPECT_EQ(textOf(components->getArrayElement(1)->getMemberValue("name")->getValueAsString()), "view");
    EXPECT_TRUE(components->getArrayElement(0)->getMemberValue("resizable")->getValueAsBool());
    EXPECT_EQ(
        root->getMemberValue("layout.weightCols")->getArrayElement(1)->getMemberValue("weight")->getValueAsDouble(),
        0.75);
    EXPECT_TRUE(root->hasChild("parent", NODE_NATURE_UNSET));
}

// Scalars have no node to go into at the root, and an empty object or array leaves the root's
// nature alone. None of this is a failure: the result still owns a root, merely an unset one.
TEST(JsonReaderTest, RootsThatStoreNothingGiveAnUnsetRoot)
{
    for (const char* text : {"{}", "[]", "12", "\"text\"", "true", "null", "  [ ]  "})
    {
        ExporterLoadResult result = read(text);
        ASSERT_FALSE(result.failed) << text;
        ASSERT_TRUE(result.root) << text;
        EXPECT_EQ(result.root->getNodeNature(), NODE_NATURE_UNSET) << text;
    }
    // Inside an array, null, {} and [] each still take a place, so the 2 stays at index 3.
    ExporterLoadResult array = read("[null, {}, [], 2]");
    ASSERT_EQ(array.root->getArraySize(), 4u);
    // Asking for the unset nature has to find the same node as the plain lookup, not null.
    EXPECT_EQ(array.root->getArrayElement(0, NODE_NATURE_UNSET), array.root->getArrayElement(0));
    EXPECT_EQ(array.root->getArrayElement(2)->getNodeNature(), NODE_NATURE_UNSET);
    EXPECT_EQ(array.root->getArrayElement(3)->getValueAsInt(), 2);
}

TEST(JsonReaderTest, RepeatedNamesNameTheSameNode)
{
    // The second "a" finds the node already gathered for the first. As that node has a member by
    // then, "y" is inserted straight into it beside "x".
    ExporterLoadResult merged = read("{\"a\": {\"x\": 1}, \"a\": {\"y\": 2}}");
    EXPECT_EQ(merged.root->getMemberCount(), 1u);
    EXPECT_EQ(merged.root->getMemberValue("a.x")->getValueAsInt(), 1);
    EXPECT_EQ(merged.root->getMemberValue("a.y")->getValueAsInt(), 2);

    ExporterLoadResult replaced = read("{\"a\": 1, \"a\": 2}");
    EXPECT_EQ(replaced.root->getMemberCount(), 1u);
    EXPECT_EQ(replaced.root->getMemberValue("a")->getValueAsInt(), 2);

    // Closing the second array adds its elements behind those the node already has, so 2 lands at
    // index 1.
    ExporterLoadResult appended = read("{\"a\": [1], \"a\": [2]}");
    ASSERT_EQ(appended.root->getMemberValue("a")->getArraySize(), 2u);
    EXPECT_EQ(appended.root->getMemberValue("a[1]")->getValueAsInt(), 2);
}

TEST(JsonReaderTest, RepeatedNamesInLargeObjectsAndNestedArrays)
{
    // Enough members to pass from gathering to the node's own index, with repeats on both sides of it.
    std::string text = "{";
    // The builder gathers 16 names, m0 to m15; m16 makes it hand them to the node, and later names
    // go straight in. So the repeated m3 names a node that was gathered, and the repeated m70 one
    // that was inserted directly.
    for (int i = 0; i < 100; ++i)
        text += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += "\"m3\": \"late\", \"m70\": [1], \"m70\": [2], \"deep\": [[1, [2, 3]], [], [[4]]]}";
    ExporterLoadResult result = read(text);
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    // The 100 numbered names and "deep"; the three repeats add no member.
    EXPECT_EQ(root->getMemberCount(), 101u);
    for (int i = 0; i < 100; ++i)
    {
        Node* member = root->getMemberValue(("m" + std::to_string(i)).c_str());
        ASSERT_NE(member, nullptr) << i;
        // These two were given another type by their repeats and are checked below.
        if (i != 3 && i != 70)
        {
            EXPECT_EQ(member->getValueAsInt(), i) << i;
        }
    }
    EXPECT_EQ(textOf(root->getMemberValue("m3")->getValueAsString()), "late");
    // The int member turned array keeps nature array and gets both arrays' elements.
    EXPECT_EQ(root->getMemberValue("m70")->getArraySize(), 2u);
    EXPECT_EQ(root->getMemberValue("m70[1]")->getValueAsInt(), 2);
    // Open arrays share one element stack, and each takes back just the part above its own start.
    // When [2, 3] closes, the stack holds five nodes and its start is 3, so it moves two nodes out
    // and leaves the three of the arrays around it.
    Node* deep = root->getMemberValue("deep");
    ASSERT_EQ(deep->getArraySize(), 3u);
    EXPECT_EQ(deep->getArrayElement(0)->getArrayElement(1)->getArrayElement(1)->getValueAsInt(), 3);
    EXPECT_EQ(deep->getArrayElement(1)->getNodeNature(), NODE_NATURE_UNSET);
    EXPECT_EQ(deep->getArrayElement(2)->getArrayElement(0)->getArrayElement(0)->getValueAsInt(), 4);
}

TEST(JsonReaderTest, NamesFromAFileAreLiteralNeverPaths)
{
    // "a.b" and "list[0]" with matching members present must not land on them; "" is a member too.
    ExporterLoadResult result =
        read("{\"a\": {\"b\": 1}, \"list\": [5], \"a.b\": 2, \"list[0]\": 3, \"\": 4, \"p.q\": 5}");
    ASSERT_FALSE(result.failed);
    Node* root = result.root.get();
    EXPECT_EQ(root->getMemberCount(), 6u);
    // Lookups by string read the dot and the brackets as a path and so reach the nested values 1
    // and 5. The members literally named "a.b" and "list[0]" hold 2 and 3, which is why the loop
    // below goes by index.
    EXPECT_EQ(root->getMemberValue("a.b")->getValueAsInt(), 1);
    EXPECT_EQ(root->getMemberValue("list[0]")->getValueAsInt(), 5);
    EXPECT_EQ(root->getNodeNature(), NODE_NATURE_OBJECT);
    std::vector<std::string> names;
    // "a" and "list" are an object and an array, so the nature test skips them; the four scalars
    // are expected in the order of the file.
    for (unsigned i = 0; i < root->getMemberCount(); ++i)
        if (root->getMemberValue(i)->getNodeNature() == NODE_NATURE_VALUE)
            names.push_back(textOf(root->getMemberKey(i)) + "=" +
                            std::to_string(root->getMemberValue(i)->getValueAsInt()));
    EXPECT_EQ(names, (std::vector<std::string>{"a.b=2", "list[0]=3", "=4", "p.q=5"}));
    // "p.q" is a single name and must not have created a member "p" on the way.
    EXPECT_EQ(root->getMemberValue("p"), nullptr);

    // And they are written back under the same names.
    ExporterLoadResult again = JsonExporter::importIntoTree(JsonExporter::exportTreeIntoString(root));
    EXPECT_EQ(again.root->getMemberCount(), 6u);
}

TEST(JsonReaderTest, StringsKeepTheirNulBytesInMembersAndElements)
{
    ExporterLoadResult result = read("{\"m\": \"a\\u0000b\", \"l\": [\"c\\u0000d\"], \"k\\u0000x\": 1}");
    ASSERT_FALSE(result.failed);
    // The explicit length is needed on the expected side too: from the literal alone, std::string
    // would stop at the NUL and hold just "a".
    EXPECT_EQ(textOf(result.root->getMemberValue("m")->getValueAsString()), std::string("a\0b", 3));
    EXPECT_EQ(textOf(result.root->getMemberValue("l[0]")->getValueAsString()), std::string("c\0d", 3));
    // Names keep their NUL as well: the third member's key is 'k', NUL, 'x'.
    EXPECT_EQ(result.root->getMemberKey(2).getSize(), 3u);
}

TEST(JsonReaderTest, TextEndsAtTheViewOrItsFirstNul)
{
    // 16 bytes: 8 of JSON, the NUL and 7 of garbage. The garbage would be an error after the root
    // if the NUL did not end the text.
    const std::string withNul("{\"a\": 1}\0garbage", 16);
    ExporterLoadResult result = read(withNul);
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(result.root->getMemberValue("a")->getValueAsInt(), 1);

    // A view cut inside a larger text sees only its own bytes: "[1]" of "[1]2".
    const char* whole = "[1]2";
    ExporterLoadResult cut = JsonExporter::importIntoTree(qvMemory::StringView(whole, 3));
    ASSERT_FALSE(cut.failed);
    EXPECT_EQ(cut.root->getArraySize(), 1u);

    // An unterminated heap copy: the sanitizer catches any read past its end.
    std::vector<char> exact = {'[', '1', ',', '2'};
    ExporterLoadResult open = JsonExporter::importIntoTree(qvMemory::StringView(exact.data(), exact.size()));
    EXPECT_TRUE(open.failed);
    // The offset equals the text's size: the error lies where the next byte would have been, not
    // on the last one.
    EXPECT_EQ(open.errorOffset, 4);
}

// Empty text is refused with a message of its own and no report, unlike text of blanks alone,
// which goes through the parser and gets a full report.
TEST(JsonReaderTest, EmptyTextIsNotParsed)
{
    ExporterLoadResult result = JsonExporter::importIntoTree(qvMemory::StringView());
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(textOf(result.message), "Empty tree sources");
    EXPECT_TRUE(result.report.empty());
    EXPECT_EQ(result.errorOffset, 0);
    EXPECT_FALSE(result.root);
}

TEST(JsonReaderTest, ReportOfAnInvalidElement)
{
    ExporterLoadResult result = read("[1,x]");
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.root);
    EXPECT_EQ(textOf(result.message), "Parsing error");
    EXPECT_EQ(result.errorOffset, 3);
    // The label counts the line feeds before the excerpt, here none. The byte at offset 3 is the
    // 'x', framed as "XxX".
    EXPECT_EQ(textOf(result.report), "[qvExport::JsonExporter] Parsing error...\n\n"
                                  "l.0\t... [1,XxX]\n"
                                  "[qvExport::JsonExporter] Invalid value.");
}

TEST(JsonReaderTest, ParseErrorsAndTheirOffsets)
{
    struct Case
    {
        const char* text;
        int offset;
        const char* error;
        const char* excerpt; // the excerpt after the first label; null where the text spans lines
    };
    // Offsets count from 0 and point to where the parser gave up, which depends on the error: the
    // backslash for a bad escape, the first digit for a number too big, the byte after the point
    // for a missing fraction. Where the offset is the text's size, as in "[1,2", there is no byte
    // to frame and the excerpt is the plain text.
    const Case cases[] = {
        {"   ", 3, "The document is empty.", "   "},
        {"x", 0, "Invalid value.", "XxX"},
        {"[1,2", 4, "Missing a comma or ']' after an array element.", "[1,2"},
        {"{\"a\":1,}", 7, "Missing a name for object member.", "{\"a\":1,X}X"},
        {"[1,]", 3, "Invalid value.", "[1,X]X"},
        {"// c\n[]", 0, "Invalid value.", nullptr},
        {"[] []", 3, "The document root must not be followed by other values.", "[] X[X]"},
        {"{\"a\" 1}", 5, "Missing a colon after a name of object member.", "{\"a\" X1X}"},
        {"{\"a\":1 \"b\"}", 7, "Missing a comma or '}' after an object member.", "{\"a\":1 X\"Xb\"}"},
        {"[\"\\x\"]", 2, "Invalid escape character in string.", "[\"X\\Xx\"]"},
        {"[\"ab", 4, "Missing a closing quotation mark in string.", "[\"ab"},
        {"[\"\\u12G4\"]", 2, "Incorrect hex digit after \\u escape in string.", "[\"X\\Xu12G4\"]"},
        {"[\"\\uD800\"]", 2, "The surrogate pair in string is invalid.", "[\"X\\XuD800\"]"},
        {"[1.]", 3, "Miss fraction part in number.", "[1.X]X"},
        {"[1e]", 3, "Miss exponent in number.", "[1eX]X"},
        {"[1e400]", 1, "Number too big to be stored in double.", "[X1Xe400]"},
        {"[NaN]", 1, "Invalid value.", "[XNXaN]"},
    };
    for (const Case& c : cases)
    {
        ExporterLoadResult result = read(c.text);
        ASSERT_TRUE(result.failed) << c.text;
        EXPECT_EQ(textOf(result.message), "Parsing error") << c.text;
        EXPECT_EQ(result.errorOffset, c.offset) << c.text;
        // The error's words are RapidJSON's own, so this comparison also depends on the library's
        // message table.
        EXPECT_EQ(lastLine(result.report), std::string("[qvExport::JsonExporter] ") + c.error) << c.text;
        const std::string report = textOf(result.report);
        const std::string header = "[qvExport::JsonExporter] Parsing error...\n\nl.0\t... ";
        ASSERT_EQ(report.compare(0, header.size(), header), 0) << c.text;
        if (c.excerpt != nullptr)
        {
            // The excerpt lies between the header and the last line feed, which starts the line
            // with the error's words.
            EXPECT_EQ(report.substr(header.size(), report.rfind('\n') - header.size()), c.excerpt) << c.text;
        }
    }
}

TEST(JsonReaderTest, ReportLabelsLinesAndClampsItsWindow)
{
    // 1000 bytes, a line feed every 10 bytes, an invalid byte at offset 300: the excerpt runs from 172 to
    // 427 and the first label counts the 17 line feeds before 172.
    std::string text = "[";
    // Bytes 8, 18, 28 and so on are commas and 9, 19, 29 line feeds; the other bytes added are
    // '1', so each line is one number followed by a comma.
    while (text.size() < 1000)
        text += text.size() % 10 == 9 ? "\n" : (text.size() % 10 == 8 ? "," : "1");
    // The pattern puts a line feed at 999; the closing bracket replaces it so that the 'x' is the
    // sole error.
    text[999] = ']';
    ASSERT_EQ(text[300], '1');
    // Offset 300 begins a line, where a value is due, hence "Invalid value." In the middle of a
    // number the same 'x' would give the missing comma error instead.
    text[300] = 'x';
    ExporterLoadResult result = read(text);
    ASSERT_TRUE(result.failed);
    ASSERT_EQ(result.errorOffset, 300);

    std::string expected = "[qvExport::JsonExporter] Parsing error...\n\nl.17\t... ";
    int line = 17;
    // 128 bytes before the error, then 128 from the failing byte on, which counts toward the
    // second half.
    for (size_t i = 172; i < 428; ++i)
    {
        if (i == 300)
            expected += std::string("X") + text[i] + "X";
        else
            expected += text[i];
        // Each line feed is followed by the label of the line it opens: the first one, at 179,
        // gives "l.18", and the last, at 419, "l.42".
        if (text[i] == '\n')
            expected += "l." + std::to_string(++line) + "\t";
    }
    expected += "\n[qvExport::JsonExporter] Invalid value.";
    EXPECT_EQ(textOf(result.report), expected);
}

TEST(JsonReaderTest, DeepNestingIsRefusedWithAMessage)
{
    qvTestSupport::CapturingLogger logger;
    LogManager::getInstanceRef().setReceiver(&logger);
    const std::string deep(100000, '[');
    ExporterLoadResult result = read(deep);
    LogManager::getInstanceRef().setReceiver(nullptr);
    ASSERT_TRUE(result.failed);
    // 512 brackets are accepted, the one at offset 512 is refused, and the parser has already
    // consumed it when it stops.
    EXPECT_EQ(result.errorOffset, 513); // just past the refused bracket
    // The parser knows no more than that its handler said stop; the actual reason goes to the log,
    // checked next.
    EXPECT_EQ(lastLine(result.report), "[qvExport::JsonExporter] Terminate parsing due to Handler error.");
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].source, "JsonExporter");
    EXPECT_NE(logger.entries[0].message.find("deeper than 512"), std::string::npos);

    // The deepest accepted document still reads.
    const std::string limit = std::string(512, '[') + "1" + std::string(512, ']');
    ExporterLoadResult accepted = read(limit);
    EXPECT_FALSE(accepted.failed);
}

// The text carries no types, so a value gets its type back if it fits no narrower one: 5000000000
// is too big for a uint and 3000000000 for an int. A long holding 5 would come back as an int.
TEST(JsonReaderTest, WrittenTreesReadBackToTheSameValues)
{
    Node root;
    root.addMember("f")->setAsFloat(0.1f);
    root.addMember("l")->setAsLong(5000000000ll);
    root.addMember("u")->setAsUint(3000000000u);
    root.addMember("s")->setAsString("tab\there");
    Node* list = root.addMember("list");
    list->addElement()->setAsDouble(1e-7);
    list->addElement()->setAsInt(-5);
    ExporterLoadResult back = JsonExporter::importIntoTree(JsonExporter::exportTreeIntoString(&root));
    ASSERT_FALSE(back.failed);
    Node* f = back.root->getMemberValue("f");
    EXPECT_EQ(f->getNodeValueType(), NODE_VALUE_TYPE_DOUBLE);
    // The float is written as the double it widens to, so it comes back as double(0.1f), which
    // differs from 0.1.
    EXPECT_EQ(f->getValueAsDouble(), double(0.1f));
    EXPECT_EQ(back.root->getMemberValue("l", NODE_VALUE_TYPE_LONG)->getValueAsLong(), 5000000000ll);
    EXPECT_EQ(back.root->getMemberValue("u", NODE_VALUE_TYPE_UINT)->getValueAsUint(), 3000000000u);
    EXPECT_EQ(textOf(back.root->getMemberValue("s", NODE_VALUE_TYPE_STRING)->getValueAsString()), "tab\there");
    EXPECT_EQ(back.root->getMemberValue("list[0]")->getValueAsDouble(), 1e-7);
    EXPECT_EQ(back.root->getMemberValue("list[1]")->getValueAsInt(), -5);
}

TEST(JsonReaderTest, LoadResultMoveTakesTheTree)
{
    ExporterLoadResult first = read("[1]");
    Node* tree = first.root.get();
    ExporterLoadResult second(std::move(first));
    // The same address shows that the tree changed owner and was not copied.
    EXPECT_EQ(second.root.get(), tree);
    EXPECT_FALSE(first.root);
    ExporterLoadResult failed = read("[");
    // Assigning over a failed result has to replace the flag along with the root, or a good tree
    // would still count as failed.
    failed = std::move(second);
    EXPECT_EQ(failed.root.get(), tree);
    EXPECT_FALSE(failed.failed);
}

// The writer prints the shortest text that names each double; read back at the parser's normal precision,
// about one double in four came back one step off (-97570.19231092371 among them).
TEST(JsonReaderTest, DoublesReadBackBitForBit)
{
    // Besides ordinary numbers these include the smallest normal and the largest finite double.
    const double samples[] = {-97570.19231092371, -387626.64652508686, 1.3927926388013963e-143,
                              1.7161392603081718e277, 0.1, 2.2250738585072014e-308, 1.7976931348623157e308};
    Node root;
    Node* list = root.addMember("list");
    for (double sample : samples)
        list->addElement()->setAsDouble(sample);
    // A fixed start makes the same 2000 bit patterns on each run; the multiplication below wraps,
    // which is defined for unsigned integers.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t bits = state ^ (state >> 31);
        double value;
        // Using the bits as they are spreads the samples over signs and exponents, where random
        // decimal values would cluster in a narrow range.
        std::memcpy(&value, &bits, sizeof(value));
        // NaN and infinity would be written as null and come back as unset elements.
        if (std::isfinite(value))
            list->addElement()->setAsDouble(value);
    }
    ExporterLoadResult back = JsonExporter::importIntoTree(JsonExporter::exportTreeIntoString(&root));
    ASSERT_FALSE(back.failed);
    Node* read = back.root->getMemberValue("list");
    // The loop pairs elements by index, so both lists need the same length first.
    ASSERT_EQ(read->getArraySize(), list->getArraySize());
    int changed = 0;
    for (unsigned int i = 0; i < list->getArraySize(); ++i)
        changed += read->getArrayElement(i)->getValueAsDouble() != list->getArrayElement(i)->getValueAsDouble() ? 1 : 0;
    // Differences are counted and checked once, so a loss of precision shows as a single number
    // instead of hundreds of failures.
    EXPECT_EQ(changed, 0);
}
