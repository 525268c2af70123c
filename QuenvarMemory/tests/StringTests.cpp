/*
 * Pins down how the string and its view treat null, empty and nul-holding text. A string is either
 * a terminated text, perhaps empty, or released with null data, as after clear or a move; the
 * released state equals no text, yet can be appended to, resized and copied. Views carry a size
 * and need no terminator, and splitting yields views into the original text.
 */
#include <QuenvarMemory/String.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

using qvMemory::String;
using qvMemory::StringView;

namespace
{
    std::vector<std::string> pieces(StringView text, StringView separator)
    {
        std::vector<std::string> result;
        // The pieces are copied out by size, since a view into the text has no terminator at its
        // end.
        for (const StringView& piece : text.split(separator))
            result.emplace_back(piece.getData(), piece.getSize());
        return result;
    }
}

TEST(String, DefaultAndNullTextHoldATerminatedEmptyText)
{
    String empty;
    String fromNull(static_cast<const char*>(nullptr));
    for (const String* s : {&empty, &fromNull})
    {
        ASSERT_NE(s->getData(), nullptr);
        EXPECT_EQ(s->getData()[0], '\0');
        EXPECT_EQ(s->getSize(), 0u);
    }
    // Clearing goes further than emptying: the data becomes null, where a default string has a
    // terminated buffer.
    empty.clear();
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getSize(), 0u);
}

TEST(String, ConstructionKeepsEmbeddedNulsAndSizes)
{
    // The cast selects the constructor taking a size; the loop runs to index 5 to include the
    // terminator.
    String zeros(size_t(5));
    EXPECT_EQ(zeros.getSize(), 5u);
    for (size_t i = 0; i <= 5; ++i)
        EXPECT_EQ(zeros.getData()[i], '\0');

    const char bytes[] = {'a', '\0', 'b'};
    String withNul(bytes, 3);
    EXPECT_EQ(withNul.getSize(), 3u);
    EXPECT_EQ(withNul[2], 'b');
    EXPECT_EQ(withNul.getData()[3], '\0');
}

TEST(String, MovedFromIsReleasedAndUsableAgain)
{
    String source("abc");
    String target(std::move(source));
    EXPECT_EQ(source.getData(), nullptr);
    EXPECT_EQ(source.getSize(), 0u);
    EXPECT_TRUE(target == "abc");
    // Moved-from data is null, and null differs even from an empty text.
    EXPECT_FALSE(source == "");
    source += 'x';
    EXPECT_TRUE(source == "x");

    String assigned;
    assigned = std::move(target);
    EXPECT_TRUE(assigned == "abc");
    EXPECT_EQ(target.getData(), nullptr);
}

TEST(String, ComparisonRules)
{
    String ab("ab");
    EXPECT_TRUE(ab == "ab");
    EXPECT_FALSE(ab != "ab");
    EXPECT_FALSE(ab == static_cast<const char*>(nullptr));
    EXPECT_TRUE(ab != static_cast<const char*>(nullptr));
    ab.clear();
    EXPECT_FALSE(ab == "");
    EXPECT_TRUE(ab != "");

    const char* text = "abc,def";
    // No terminator follows these three bytes but a comma, so comparisons must stop at the view's
    // size.
    StringView firstThree(text, 3);
    String abc("abc");
    EXPECT_TRUE(abc == firstThree);
    EXPECT_TRUE(String(firstThree) == firstThree);
    EXPECT_TRUE(abc == String("abc"));
    EXPECT_FALSE(abc == StringView());

    // A null view is unequal even to another null view, while a view of size 0 with real data
    // equals the empty text.
    EXPECT_FALSE(StringView() == StringView());
    EXPECT_TRUE(StringView() != StringView());
    EXPECT_TRUE(StringView(text, 0) == "");

    const char left[] = {'a', '\0', 'b'};
    const char right[] = {'a', '\0', 'c'};
    // These differ in the third byte and still compare equal: the comparison ends at the nul they
    // share, so equality does not prove equal bytes.
    EXPECT_TRUE(StringView(left, 3) == StringView(right, 3));
    EXPECT_FALSE(StringView("ab") == "abc");
    EXPECT_FALSE(StringView("abc") == StringView("abd"));
    EXPECT_FALSE(StringView(text, 2) == StringView(nullptr, 0));
}

TEST(String, SplitTable)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    // Empty pieces are dropped and an empty separator gives no pieces. Separators are taken from
    // the left: in "1::2:::3" the first two of the three colons after the 2 match, leaving ":3".
    const Case cases[] = {
        {"a,b,,c,", ",", {"a", "b", "c"}},
        {"a,b", "", {}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {"xaby", "ab", {"x", "y"}},
        // A failed partial match must not hide an occurrence that starts inside it.
        {"aab", "ab", {"a"}},
        {"aaab", "aab", {"a"}},
        {"ababab", "ab", {}},
        {"1::2:::3", "::", {"1", "2", ":3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieces(c.text, c.separator), c.expected) << "'" << c.text << "' at '" << c.separator << "'";
}

TEST(String, SplitPiecesPointIntoTheString)
{
    String text("one two");
    auto parts = text.split(" ");
    ASSERT_EQ(parts.getSize(), 2u);
    EXPECT_EQ(parts[0].getData(), text.getData());
    // The second piece starts after "one" and the space, at 3 + 1 = 4. Nothing is copied, so the
    // pieces depend on the string's buffer.
    EXPECT_EQ(parts[1].getData(), text.getData() + 4);
}

TEST(String, Resize)
{
    String s("abc");
    s.resize(6);
    EXPECT_EQ(s.getSize(), 6u);
    EXPECT_EQ(std::string(s.getData(), 6), std::string("abc\0\0\0", 6));
    EXPECT_EQ(s.getData()[6], '\0');
    s.resize(2);
    EXPECT_TRUE(s == "ab");
    // Unlike clear, a resize to 0 keeps a terminated buffer, so the string still equals the empty
    // text.
    s.resize(0);
    ASSERT_NE(s.getData(), nullptr);
    EXPECT_TRUE(s == "");
    s.clear();
    s.resize(1);
    EXPECT_EQ(s.getSize(), 1u);
    EXPECT_EQ(s[0], '\0');
}

TEST(String, SizesBeyondTheAddressSpaceRaiseOutOfMemory)
{
    // One more byte for the terminator would wrap this size to 0; it must raise instead of
    // allocating too little.
    EXPECT_THROW(String(SIZE_MAX), std::bad_alloc);
    String s("abc");
    EXPECT_THROW(s.resize(SIZE_MAX), std::bad_alloc);
    // The failed resize left the old text in place.
    EXPECT_TRUE(s == "abc");
}

TEST(String, SelfAppendAndSelfAssignment)
{
    String s("abc");
    // The view points into the string being changed, so its bytes must be read before the old
    // buffer is given up.
    s += StringView(s);
    EXPECT_TRUE(s == "abcabc");
    // Two bytes from offset 1 are "bc", giving "abcabcbc".
    s += StringView(s.getData() + 1, 2);
    EXPECT_TRUE(s == "abcabcbc");

    s = StringView(s.getData(), 2);
    EXPECT_TRUE(s == "ab");
    s = s.getData() + 1;
    EXPECT_TRUE(s == "b");

    String& alias = s;
    s = alias;
    EXPECT_TRUE(s == "b");
    // A move onto itself must not release the text it is about to take.
    s = std::move(alias);
    EXPECT_TRUE(s == "b");

    String released;
    released.clear();
    // Copying a released string gives a terminated empty text, not another null.
    String copy(released);
    ASSERT_NE(copy.getData(), nullptr);
    EXPECT_EQ(copy.getSize(), 0u);
    s = released;
    EXPECT_TRUE(s == "");
}

TEST(String, Concatenation)
{
    String s("ab");
    EXPECT_TRUE(s + static_cast<const char*>(nullptr) == "ab");
    EXPECT_TRUE(s + 'c' == "abc");
    EXPECT_TRUE(s + "cd" == "abcd");
    EXPECT_TRUE(s + StringView("xyz", 1) == "abx");
    EXPECT_TRUE(StringView("q") + s == "qab");
    // The sums above made new strings and left the operand alone.
    EXPECT_TRUE(s == "ab");

    const char withNul[] = {'x', '\0', 'y'};
    // The view's size counts, not its nul: 2 + 3 = 5, with 'y' at index 4.
    String joined = s + StringView(withNul, 3);
    EXPECT_EQ(joined.getSize(), 5u);
    EXPECT_EQ(joined[4], 'y');
}

TEST(String, ConvertsToTheLoggingTypes)
{
    const char bytes[] = {'a', '\0', 'b'};
    String s(bytes, 3);
    qvLog::StringView view = s;
    // The logging view shares this string's buffer.
    EXPECT_EQ(view.getData(), s.getData());
    EXPECT_EQ(view.getSize(), 3u);
    qvLog::String owned = s;
    EXPECT_EQ(owned.getSize(), 3u);
    StringView back(view);
    EXPECT_TRUE(back == StringView(s));
}
