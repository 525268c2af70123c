/*
 * Pins down how Node stores, finds, converts, copies and moves its content. A node can hold a
 * scalar, a string, members and elements at the same time, and its nature tells which of them
 * counts at the moment. Setters, addMember and addElement switch the nature but leave the other
 * storages in place, so hidden content can come back later. Names are read in different ways:
 * getMemberValue walks a path, addMember tries the path first and then the literal name, and
 * deleteMember takes the text as one exact name.
 */
#include <QuenvarExport/Node.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace qvExport;

namespace
{
    std::string text(qvMemory::StringView view) { return std::string(view.getData(), view.getSize()); }

    // { "a": { "b": 5 }, "list": [10, 11, 12], "n": 7 }
    struct PathTree : ::testing::Test
    {
        // GoogleTest builds a new fixture for each test and runs this before the body, so a test
        // may change root without affecting the others.
        void SetUp() override
        {
            // addMember returns the child, so calls can be chained, and each parent becomes an
            // object on the way.
            root.addMember("a")->addMember("b")->setAsInt(5);
            Node* list = root.addMember("list");
            for (int i = 0; i < 3; ++i)
                list->addElement()->setAsInt(10 + i);
            root.addMember("n")->setAsInt(7);
        }

        Node root;
    };
}

TEST(NodeTest, NewNodeIsUnsetAndEmpty)
{
    Node node;
    EXPECT_EQ(node.getNodeNature(), NODE_NATURE_UNSET);
    EXPECT_EQ(node.getNodeValueType(), NODE_VALUE_TYPE_NONE);
    // Reading a value that was not set gives zero, false or an empty string, and an index out of
    // range gives null or an empty key. Callers can therefore read first and check afterwards.
    EXPECT_EQ(node.getValueAsInt(), 0);
    EXPECT_EQ(node.getValueAsDouble(), 0.0);
    EXPECT_FALSE(node.getValueAsBool());
    EXPECT_TRUE(node.getValueAsString().empty());
    EXPECT_EQ(node.getMemberCount(), 0u);
    EXPECT_EQ(node.getArraySize(), 0u);
    EXPECT_TRUE(node.getMemberKey(0).empty());
    // The suffix matters: getMemberValue takes either an index or a path, and a literal 0 can also
    // convert to a pointer.
    EXPECT_EQ(node.getMemberValue(0u), nullptr);
    EXPECT_EQ(node.getArrayElement(0), nullptr);
    EXPECT_EQ(node.getUserData(), nullptr);
}

TEST_F(PathTree, PathGrammar)
{
    struct Case
    {
        const char* path;
        int expected; // value of the found int node; -1 for null
    };
    // Empty steps between dots are skipped, so "a..b" equals "a.b". An index may start with a
    // space or a plus sign, and text that is no number counts as 0, so list[x] gives 10. After the
    // first index a second one is ignored: list[1][5] gives 11. An index beyond 32 bits must give
    // null; 4294967296 is 2^32 and would become element 0 if it were cut to 32 bits.
    const Case cases[] = {
        {"a.b", 5},      {"a..b", 5},     {".a.b.", 5},    {"a.c", -1},     {"x.b", -1},
        {"a.b.c", -1},   {"list[0]", 10}, {"list[2]", 12}, {"list[3]", -1}, {"list[-1]", -1},
        {"list[", -1},   {"list[ 1]", 11}, {"list[x]", 10}, {"list[1][5]", 11}, {"list]", -1},
        {"[0]", -1},     {"n[0]", -1},    {"list[+2]", 12}, {"list[4294967296]", -1},
        {"list[99999999999999999999]", -1}, {"list[0].x", -1}, {"n", 7},
    };
    for (const Case& c : cases)
    {
        Node* found = root.getMemberValue(c.path);
        // A negative number can stand for null because the tree holds no negative values.
        if (c.expected < 0)
        {
            EXPECT_EQ(found, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(found->getValueAsInt(), c.expected) << c.path;
    }
}

TEST_F(PathTree, EmptyPathAndDotsGiveTheNodeItselfWhateverItsNature)
{
    EXPECT_EQ(root.getMemberValue(""), &root);
    EXPECT_EQ(root.getMemberValue("..."), &root);
    Node* value = root.getMemberValue("n");
    // A path without names takes no step, so the nature is not consulted and even a plain value
    // returns itself.
    EXPECT_EQ(value->getMemberValue(""), value);
    Node* list = root.getMemberValue("list");
    // An index belongs to the step that names the array, so "list[0]" works from the parent while
    // the array itself cannot be asked for "[0]".
    EXPECT_EQ(list->getMemberValue("0"), nullptr);
    EXPECT_EQ(list->getMemberValue("[0]"), nullptr);
    EXPECT_EQ(value->getMemberValue("x"), nullptr);
}

TEST_F(PathTree, TypedLookups)
{
    // The second argument is either a value type or a nature, and the node found must match it
    // exactly. An int asked for as a float gives null instead of being converted.
    EXPECT_TRUE(root.hasChild("a.b", NODE_VALUE_TYPE_INT));
    EXPECT_FALSE(root.hasChild("a.b", NODE_NATURE_OBJECT));
    EXPECT_TRUE(root.hasChild("a", NODE_NATURE_OBJECT));
    EXPECT_TRUE(root.hasChild("list", NODE_NATURE_ARRAY));
    EXPECT_EQ(root.getMemberValue("a.b", NODE_VALUE_TYPE_FLOAT), nullptr);
    EXPECT_NE(root.getMemberValue("a.b", NODE_NATURE_VALUE), nullptr);
    Node* list = root.getMemberValue("list");
    EXPECT_NE(list->getArrayElement(1, NODE_VALUE_TYPE_INT), nullptr);
    EXPECT_EQ(list->getArrayElement(1, NODE_VALUE_TYPE_STRING), nullptr);
    EXPECT_EQ(list->getArrayElement(1, NODE_NATURE_OBJECT), nullptr);
    // The list has elements 0 to 2, so index 3 gives null whatever nature is asked for.
    EXPECT_EQ(list->getArrayElement(3, NODE_NATURE_VALUE), nullptr);
}

TEST(NodeTest, AddMemberFindsByPathAndInsertsLiteralNames)
{
    Node root;
    Node* k = root.addMember("k");
    // A name that already exists returns the same node, so repeated calls do not create
    // duplicates.
    EXPECT_EQ(root.addMember("k"), k);
    EXPECT_EQ(root.getMemberCount(), 1u);
    EXPECT_EQ(root.getNodeNature(), NODE_NATURE_OBJECT);

    // No member "a": the whole text becomes one member's name, found again by the same key.
    Node* dotted = root.addMember("a.b");
    EXPECT_EQ(root.getMemberCount(), 2u);
    // "k" holds index 0, so the new member is found at index 1 with its dot kept as part of the
    // name.
    EXPECT_EQ(text(root.getMemberKey(1)), "a.b");
    EXPECT_EQ(root.addMember("a.b"), dotted);
    EXPECT_EQ(root.getMemberCount(), 2u);
    EXPECT_EQ(root.getMemberValue("a.b"), nullptr); // unreachable by path

    // With an object member "a", "a.b" reaches into it.
    Node* inner = root.addMember("a")->addMember("b");
    // The path wins over the literal name: the member called "a.b" still exists, but the call now
    // returns the inner b.
    EXPECT_EQ(root.addMember("a.b"), inner);

    // A path that finds an element returns it and changes nothing.
    Node* list = root.addMember("list");
    Node* first = list->addElement();
    EXPECT_EQ(root.addMember("list[0]"), first);
    EXPECT_EQ(list->getNodeNature(), NODE_NATURE_ARRAY);
}

TEST(NodeTest, AddMemberWithEmptyKeyReturnsTheNodeAndKeepsItsNature)
{
    Node value;
    value.setAsInt(4);
    // An empty path finds the node itself, so no member is created and the value 4 does not turn
    // into an object.
    EXPECT_EQ(value.addMember(""), &value);
    EXPECT_EQ(value.addMember(".."), &value);
    EXPECT_EQ(value.getNodeNature(), NODE_NATURE_VALUE);
    EXPECT_EQ(value.getMemberCount(), 0u);
}

TEST(NodeTest, MembersSurviveANatureChangeAndAreFoundAgain)
{
    Node node;
    Node* a = node.addMember("a");
    a->setAsInt(1);
    // Changes the nature to a value and leaves the member list alone, which is why the count stays
    // 1 while the path lookup fails.
    node.setAsInt(3);
    EXPECT_EQ(node.getNodeNature(), NODE_NATURE_VALUE);
    EXPECT_EQ(node.getMemberCount(), 1u);
    EXPECT_EQ(node.getMemberValue("a"), nullptr); // a value has no members to walk
    // The path lookup fails on a value, so addMember meets the hidden member of that name.
    EXPECT_EQ(node.addMember("a"), a);
    // Meeting the hidden member is enough to make the node an object again, and the value type is
    // cleared with it.
    EXPECT_EQ(node.getNodeNature(), NODE_NATURE_OBJECT);
    EXPECT_EQ(node.getNodeValueType(), NODE_VALUE_TYPE_NONE);
}

TEST(NodeTest, DeleteMemberIsExactAndKeepsNature)
{
    Node root;
    root.addMember("a")->addMember("b");
    // The text is taken as one name, not as a path. No member is called "a.b", so nothing is
    // deleted and the b inside a stays.
    root.deleteMember("a.b");
    EXPECT_NE(root.getMemberValue("a.b"), nullptr);
    root.deleteMember("missing");
    root.deleteMember("a");
    EXPECT_EQ(root.getMemberCount(), 0u);
    // The node remains an object after its last member has gone; it does not fall back to unset.
    EXPECT_EQ(root.getNodeNature(), NODE_NATURE_OBJECT);
    EXPECT_EQ(root.getMemberValue("a"), nullptr);
}

TEST(NodeTest, ManyMembersStayFindableThroughGrowthAndDeletion)
{
    // Crosses the size at which objects switch from scanning to a hash index, both ways.
    Node root;
    const int count = 200;
    for (int i = 0; i < count; ++i)
        root.addMember(("m" + std::to_string(i)).c_str())->setAsInt(i);
    EXPECT_EQ(root.addMember("m17"), root.getMemberValue("m17"));
    ASSERT_EQ(root.getMemberCount(), unsigned(count));
    // Deletes the 100 even names, so the index has to stay right for the odd ones whose positions
    // shift.
    for (int i = 0; i < count; i += 2)
        root.deleteMember(("m" + std::to_string(i)).c_str());
    ASSERT_EQ(root.getMemberCount(), unsigned(count / 2));
    for (int i = 0; i < count; ++i)
    {
        Node* found = root.getMemberValue(("m" + std::to_string(i)).c_str());
        if (i % 2 == 0)
            EXPECT_EQ(found, nullptr) << i;
        else
            ASSERT_TRUE(found != nullptr && found->getValueAsInt() == i) << i;
    }
    // The key and the value at one index must belong together, and looking up that key must lead
    // to the same node.
    for (unsigned i = 0; i < root.getMemberCount(); ++i)
        EXPECT_EQ(root.getMemberValue(root.getMemberKey(i)), root.getMemberValue(i));
    // Goes through all 200 names although the even ones are gone, so deleting a missing name must
    // be harmless here too.
    for (int i = 0; i < count; ++i)
        root.deleteMember(("m" + std::to_string(i)).c_str());
    EXPECT_EQ(root.getMemberCount(), 0u);
    // An object that grew large and was emptied must still accept and find new members.
    root.addMember("again")->setAsInt(1);
    EXPECT_EQ(root.getMemberValue("again")->getValueAsInt(), 1);
}

TEST(NodeTest, NamesAreComparedByteByByte)
{
    Node root;
    Node* lower = root.addMember("name");
    Node* upper = root.addMember("Name");
    EXPECT_NE(lower, upper);
    const char withNul[] = {'x', '\0', 'y'};
    // The length is passed because the name contains a zero byte. Read as a C string it would end
    // after "x" and match the member "x" added next.
    Node* nul = root.addMember(qvMemory::StringView(withNul, 3));
    EXPECT_NE(nul, root.addMember("x"));
    // The first two names hold indices 0 and 1, so this is the name with the zero byte, stored at
    // its full three bytes.
    EXPECT_EQ(root.getMemberKey(2).getSize(), 3u);
}

TEST(NodeTest, SettersKeepTheStringAndOtherStorages)
{
    Node node;
    node.setAsString("x");
    // The node now holds a string and one element. The setter that follows hides both without
    // freeing them.
    node.addElement();
    node.setAsDouble(2.5);
    EXPECT_EQ(text(node.getValueAsString()), "x");
    EXPECT_EQ(node.getNodeValueType(), NODE_VALUE_TYPE_DOUBLE);
    EXPECT_EQ(node.getNodeNature(), NODE_NATURE_VALUE);
    EXPECT_EQ(node.getArraySize(), 1u);
    // Joins the element hidden by the setter, which gives 2 elements rather than 1, and clears the
    // value type.
    node.addElement();
    EXPECT_EQ(node.getNodeNature(), NODE_NATURE_ARRAY);
    EXPECT_EQ(node.getNodeValueType(), NODE_VALUE_TYPE_NONE);
    EXPECT_EQ(node.getArraySize(), 2u);
}

TEST(NodeTest, BoolReadOfAnotherKindsBytesIsWellDefined)
{
    Node node;
    node.setAsInt(3);
    // The stored byte is 3, not a valid bool: the read tests it against zero.
    EXPECT_TRUE(node.getValueAsBool());
    // 256 is 0x100, so with the low byte stored first the byte that is read is 0 and the result is
    // false, although the number is not zero.
    node.setAsInt(256);
    EXPECT_FALSE(node.getValueAsBool());

}

TEST(NodeTest, ConversionTable)
{
    // 2^63 is one more than INT64_MAX and is exact as a double, which makes it the first value a
    // signed 64-bit read has to clamp.
    constexpr double two63 = 9223372036854775808.0;
    struct Case
    {
        const char* what;
        void (*set)(Node&);
        // The expected results are kept in wide types, so that -1 and 4294967295 can be written as
        // plain numbers for the signed and unsigned reads of the same bits.
        long long asInt;
        unsigned long long asUint;
        long long asLong;
        unsigned long long asUlong;
        double asFloat;
        double asDouble;
    };
    // Integers keep their low bits when narrowed, so 2^32 + 5 reads as 5. Floating values lose
    // their fraction, signed reads clamp at the limits, and NaN gives 0. An unsigned 32-bit read
    // keeps the low half of the clamped 64-bit result: 1e10 gives 10000000000 - 2 * 4294967296 =
    // 1410065408, and -1e300 gives 0. Bools and strings read as 0 through the number getters, and
    // the text "12" is not parsed.
    const Case cases[] = {
        {"int -1", [](Node& n) { n.setAsInt(-1); }, -1, 4294967295ull, -1, 18446744073709551615ull, -1.0, -1.0},
        {"uint max", [](Node& n) { n.setAsUint(4294967295u); }, -1, 4294967295ull, 4294967295ll, 4294967295ull,
         4294967296.0, 4294967295.0},
        {"long 2^32+5", [](Node& n) { n.setAsLong(4294967301ll); }, 5, 5, 4294967301ll, 4294967301ull,
         4294967296.0, 4294967301.0},
        {"long -1", [](Node& n) { n.setAsLong(-1); }, -1, 4294967295ull, -1, 18446744073709551615ull, -1.0, -1.0},
        {"ulong 2^63", [](Node& n) { n.setAsUlong(9223372036854775808ull); }, 0, 0, INT64_MIN,
         9223372036854775808ull, two63, two63},
        {"float 2.9", [](Node& n) { n.setAsFloat(2.9f); }, 2, 2, 2, 2, double(2.9f), double(2.9f)},
        {"float -2.9", [](Node& n) { n.setAsFloat(-2.9f); }, -2, 4294967294ull, -2, 18446744073709551614ull,
         double(-2.9f), double(-2.9f)},
        {"float -1", [](Node& n) { n.setAsFloat(-1.0f); }, -1, 4294967295ull, -1, 18446744073709551615ull, -1.0,
         -1.0},
        {"float 1e10", [](Node& n) { n.setAsFloat(1e10f); }, INT32_MAX, 1410065408ull, 10000000000ll,
         10000000000ull, 1e10, 1e10},
        {"double 2^63", [](Node& n) { n.setAsDouble(two63); }, INT32_MAX, 4294967295ull, INT64_MAX,
         9223372036854775808ull, two63, two63},
        {"double 1e300", [](Node& n) { n.setAsDouble(1e300); }, INT32_MAX, 4294967295ull, INT64_MAX,
         18446744073709551615ull, INFINITY, 1e300},
        {"double NaN", [](Node& n) { n.setAsDouble(NAN); }, 0, 0, 0, 0, NAN, NAN},
        {"double -1e300", [](Node& n) { n.setAsDouble(-1e300); }, INT32_MIN, 0, INT64_MIN,
         9223372036854775808ull, -INFINITY, -1e300},
        {"bool true", [](Node& n) { n.setAsBool(true); }, 0, 0, 0, 0, 0.0, 0.0},
        {"string 12", [](Node& n) { n.setAsString("12"); }, 0, 0, 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        // A new node for each case, since setters leave other storages behind.
        Node node;
        c.set(node);
        EXPECT_EQ(node.getValueAsInt(), c.asInt) << c.what;
        EXPECT_EQ(node.getValueAsUint(), c.asUint) << c.what;
        EXPECT_EQ(node.getValueAsLong(), c.asLong) << c.what;
        EXPECT_EQ(node.getValueAsUlong(), c.asUlong) << c.what;
        // NaN compares unequal to itself, so it needs its own test, and the comparisons below must
        // be skipped.
        if (std::isnan(c.asDouble))
        {
            EXPECT_TRUE(std::isnan(node.getValueAsFloat())) << c.what;
            EXPECT_TRUE(std::isnan(node.getValueAsDouble())) << c.what;
            continue;
        }
        EXPECT_EQ(node.getValueAsFloat(), float(c.asFloat)) << c.what;
        EXPECT_EQ(node.getValueAsDouble(), c.asDouble) << c.what;
    }
}

TEST(NodeTest, NumberTypesAreTheKindsFromIntUp)
{
    Node node;
    EXPECT_FALSE(node.isValueTypeNumber());
    node.setAsBool(true);
    EXPECT_FALSE(node.isValueTypeNumber());
    // Digits in a string do not make it a number; the kind decides, not the content.
    node.setAsString("1");
    EXPECT_FALSE(node.isValueTypeNumber());
    node.setAsInt(1);
    EXPECT_TRUE(node.isValueTypeNumber());
    node.setAsDouble(1);
    EXPECT_TRUE(node.isValueTypeNumber());
}

TEST(NodeTest, CopyIsDeepAndIndependent)
{
    int owner = 0;
    Node source;
    // The copy takes over this pointer as it is, so both nodes refer to the same owner.
    source.setUserData(&owner);
    source.addMember("a")->addMember("b")->setAsString("one");
    source.addMember("list")->addElement()->setAsInt(1);

    Node copy(source);
    // Changes a nested string and an element in the copy. Had any level been shared, the source
    // would show the new values.
    copy.getMemberValue("a.b")->setAsString("two");
    copy.getMemberValue("list[0]")->setAsInt(2);
    EXPECT_EQ(text(source.getMemberValue("a.b")->getValueAsString()), "one");
    EXPECT_EQ(source.getMemberValue("list[0]")->getValueAsInt(), 1);
    EXPECT_EQ(copy.getUserData(), &owner);
    EXPECT_EQ(copy.getNodeNature(), NODE_NATURE_OBJECT);

    Node target;
    // The target starts with a member and an element that the source root lacks. Assignment must
    // drop both, including the member list hidden behind the array nature.
    target.addMember("old");
    target.addElement();
    target = source;
    EXPECT_EQ(target.getMemberCount(), 2u);
    EXPECT_EQ(target.getMemberValue("old"), nullptr);
    EXPECT_EQ(target.getArraySize(), 0u);
    EXPECT_EQ(text(target.getMemberValue("a.b")->getValueAsString()), "one");

    // Going through a reference keeps compilers from warning about the self-assignment, which must
    // not clear the node before copying from it.
    Node& self = target;
    target = self;
    EXPECT_EQ(target.getMemberCount(), 2u);
}

TEST(NodeTest, AssigningADescendantOverItsAncestorIsSafe)
{
    Node root;
    root.addMember("a")->addMember("b")->setAsInt(9);
    // The source lies inside the target, so its content must be secured before the old children
    // are freed. Afterwards b sits directly under root.
    root = *root.getMemberValue("a");
    EXPECT_EQ(root.getMemberValue("b")->getValueAsInt(), 9);

    Node other;
    other.addMember("a")->addMember("b")->setAsInt(8);
    other = std::move(*other.getMemberValue("a"));
    EXPECT_EQ(other.getMemberValue("b")->getValueAsInt(), 8);
    // The moved content replaces the old members, so b is the one that remains and "a" is gone.
    EXPECT_EQ(other.getMemberCount(), 1u);
}

TEST(NodeTest, MoveTakesChildrenAndLeavesTheSourceEmpty)
{
    Node source;
    source.setAsString("s");
    source.addMember("a")->setAsInt(1);
    // The last call decides the nature, so the source is an array that also carries a string and a
    // member. The move has to take all three.
    source.addElement();
    Node moved(std::move(source));
    EXPECT_EQ(moved.getNodeNature(), NODE_NATURE_ARRAY);
    EXPECT_EQ(moved.getMemberCount(), 1u);
    EXPECT_EQ(moved.getArraySize(), 1u);
    EXPECT_EQ(text(moved.getValueAsString()), "s");
    EXPECT_EQ(source.getMemberCount(), 0u);
    EXPECT_EQ(source.getArraySize(), 0u);
    EXPECT_TRUE(source.getValueAsString().empty());

    Node target;
    target.addMember("x");
    target = std::move(moved);
    // The index reaches the member although the nature is array. The value 1 shows that it is the
    // moved member and not the old "x".
    EXPECT_EQ(target.getMemberValue(0u)->getValueAsInt(), 1);
    EXPECT_EQ(target.getMemberCount(), 1u);
    Node& self = target;
    // Moving a node onto itself must keep its content, although a move normally empties the
    // source.
    target = std::move(self);
    EXPECT_EQ(target.getMemberCount(), 1u);
}
