/*
 * Tests the four-float vector: its layout, its lengths and products over two, three or four
 * components, its arithmetic and comparisons, and its text form. Exact results are compared bit by
 * bit through sameBits, which also catches a wrong sign on zero; rounded ones go through
 * expectVector. The suffixes Vec2, Vec3 and Vec4 decide how many leading components take part, and
 * the tests fill the others with values that would show up if they were used. Text is written with
 * six decimals and read back leniently.
 */
#include <QuenvarMaths/IntVector.h>
#include <QuenvarMaths/Vector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using qvMaths::Vector;

namespace
{
    // Unlike a comparison of floats, this tells 0 from -0 and accepts equal NaNs. It relies on the
    // vector having no padding, which the layout test asserts.
    bool sameBits(const Vector& a, const Vector& b) { return std::memcmp(&a, &b, sizeof(Vector)) == 0; }

    // The size is passed along, so no terminator is needed.
    std::string text(const qvMemory::String& s) { return std::string(s.getData(), s.getSize()); }

    // Allows a few units in the last place for results that come from roots or divisions.
    void expectVector(const Vector& expected, const Vector& actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
        EXPECT_FLOAT_EQ(expected.z, actual.z);
        EXPECT_FLOAT_EQ(expected.w, actual.w);
    }
}

TEST(VectorTests, LayoutIsFourFloats)
{
    static_assert(sizeof(Vector) == 4 * sizeof(float), "four floats and nothing else");
    static_assert(alignof(Vector) == alignof(float), "no alignment beyond a float's");
    static_assert(std::is_trivially_copyable<Vector>::value, "copied as bytes by other libraries");
    EXPECT_TRUE(sameBits(Vector(0, 0, 0, 0), Vector()));
    // Leaving out components gives z = 0 and w = 1, while the default vector has w = 0.
    EXPECT_TRUE(sameBits(Vector(1, 2, 0, 1), Vector(1, 2)));
    EXPECT_TRUE(sameBits(Vector(1, 2, 3, 1), Vector(1, 2, 3)));
    Vector v;
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, so it rounds to 16777216.
    v = qvMaths::IntVector(-3, 16777217, 4, 5);
    EXPECT_TRUE(sameBits(Vector(-3, 16777216, 4, 5), v));
}

TEST(VectorTests, LengthsDistancesAndDots)
{
    const Vector a(1, 2, 3, 4);
    const Vector b(4, 6, 15, -1);
    // The components chain whole-number lengths: 3 and 4 give 5, 5 and 12 give 13, 13 and 84 give
    // 85.
    EXPECT_FLOAT_EQ(5.0f, Vector(3, 4, 12, 84).getLengthVec2());
    EXPECT_FLOAT_EQ(13.0f, Vector(3, 4, 12, 84).getLengthVec3());
    EXPECT_FLOAT_EQ(85.0f, Vector(3, 4, 12, 84).getLengthVec4());
    EXPECT_FLOAT_EQ(30.0f, a.getLengthSquaredVec4());
    EXPECT_FLOAT_EQ(14.0f, a.getLengthSquaredVec3());
    EXPECT_FLOAT_EQ(5.0f, a.getLengthSquaredVec2());
    // The differences are 3, 4, 12 and -5, giving 5 over two components, 13 over three and √194
    // over four.
    EXPECT_FLOAT_EQ(5.0f, a.getDistanceVec2(b));
    EXPECT_FLOAT_EQ(13.0f, a.getDistanceVec3(b));
    EXPECT_FLOAT_EQ(std::sqrt(169.0f + 25.0f), Vector::distanceVec4(a, b));
    EXPECT_FLOAT_EQ(169.0f, Vector::distanceSquaredVec3(b, a));
    EXPECT_FLOAT_EQ(16.0f, a.dotProductVec2(b));
    EXPECT_FLOAT_EQ(61.0f, Vector::dotVec3(a, b));
    EXPECT_FLOAT_EQ(57.0f, Vector::dotVec4(b, a));
}

TEST(VectorTests, NormalisesOnlyTheLeadingComponents)
{
    // A zero length is not divided by, so no NaN appears, and w is outside the three components
    // and stays 5.
    EXPECT_TRUE(sameBits(Vector(0, 0, 0, 5), Vector(0, 0, 0, 5).normalizeVec3()));
    // The zeros come out positive even where they went in negative, so the components are written
    // rather than skipped.
    EXPECT_TRUE(sameBits(Vector(0, 0, 0, 0), Vector(-0.0f, 0, -0.0f, 0).normalizeVec4()));
    expectVector(Vector(0.6f, 0.8f, 9, 9), Vector(3, 4, 9, 9).normalizeVec2());
    const Vector source(3, 4, 7, 9);
    expectVector(Vector(0.6f, 0.8f, 7, 9), source.getNormalizedVec2());
    EXPECT_TRUE(sameBits(Vector(3, 4, 7, 9), source));
    expectVector(Vector(0, 0.6f, 0.8f, 2), Vector(0, 3, 4, 2).getNormalizedVec3());
    expectVector(Vector(0.5f, 0.5f, 0.5f, 0.5f), Vector(2, 2, 2, 2).getNormalizedVec4());
    // A NaN length does not count as zero: it spreads to x, y and z, while w keeps its value.
    const Vector nan = Vector(std::nanf(""), 1, 1, 1).getNormalizedVec3();
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
    EXPECT_EQ(1.0f, nan.w);
}

TEST(VectorTests, CrossProductsKeepTheFirstW)
{
    const Vector a(1, 0, 0, 5);
    const Vector b(0, 1, 0, 9);
    EXPECT_TRUE(sameBits(Vector(0, 0, 1, 5), Vector::crossVec3(a, b)));
    EXPECT_TRUE(sameBits(Vector(0, 0, 1, 5), a.getCrossVec3(b)));
    // Here b is the first operand, so the product points along -z and w is 9.
    EXPECT_TRUE(sameBits(Vector(0, 0, -1, 9), Vector(b).setAsCrossVec3(a)));
    // 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3; w is the constructor's 1.
    expectVector(Vector(-3, 6, -3, 1), Vector::crossVec3(Vector(1, 2, 3), Vector(4, 5, 6)));
}

TEST(VectorTests, ArithmeticActsOnAllFourComponents)
{
    const Vector a(1, 2, 3, 4);
    const Vector b(2, 4, 6, 8);
    EXPECT_TRUE(sameBits(Vector(3, 6, 9, 12), a + b));
    EXPECT_TRUE(sameBits(Vector(1, 2, 3, 4), b - a));
    EXPECT_TRUE(sameBits(Vector(2, 8, 18, 32), a * b));
    EXPECT_TRUE(sameBits(Vector(2, 2, 2, 2), b / a));
    EXPECT_TRUE(sameBits(Vector(3, 6, 9, 12), a * 3.0f));
    EXPECT_TRUE(sameBits(Vector(1, 2, 3, 4), b / 2.0f));
    // Negation flips the sign of zero too; subtracting from 0 would give +0 in x.
    EXPECT_TRUE(sameBits(Vector(-0.0f, -1, 2, -3), -Vector(0, 1, -2, 3)));
    // A true division per component: 1/3 differs from 1 * (1/3) in the last bit for some values.
    EXPECT_EQ(0.3f / 3.0f, (Vector(0.3f, 0, 0, 0) / 3.0f).x);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), (Vector(1, 1, 1, 1) / Vector(0, 1, 1, 1)).x);

    Vector c = a;
    c += b;
    EXPECT_TRUE(sameBits(Vector(3, 6, 9, 12), c));
    c -= a;
    EXPECT_TRUE(sameBits(b, c));
    c *= a;
    EXPECT_TRUE(sameBits(Vector(2, 8, 18, 32), c));
    c /= b;
    EXPECT_TRUE(sameBits(a, c));
    c *= 2.0f;
    EXPECT_TRUE(sameBits(b, c));
    c /= 2.0f;
    EXPECT_TRUE(sameBits(a, c));
}

TEST(VectorTests, EqualityIsOfBitsAndOrderingOfLength)
{
    EXPECT_FALSE(Vector(0, 0, 0, 0) == Vector(-0.0f, 0, 0, 0));
    EXPECT_TRUE(Vector(0, 0, 0, 0) != Vector(-0.0f, 0, 0, 0));
    const Vector nan(std::nanf(""), 0, 0, 0);
    // A float NaN is unequal to itself, but a copy has the same bits and so compares equal.
    const Vector copy = nan;
    EXPECT_TRUE(nan == copy);

    EXPECT_TRUE(Vector(1, 0, 0, 0) < Vector(0, 2, 0, 0));
    EXPECT_TRUE(Vector(0, 2, 0, 0) > Vector(1, 0, 0, 0));
    const Vector a(1, 0, 0, 0);
    const Vector b(0, 1, 0, 0);
    // Equal lengths make neither vector smaller, so <= and >= hold although the vectors differ.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    // A NaN length fails all four comparisons, so <= cannot be written as the negation of >.
    EXPECT_FALSE(nan < a || nan > a || nan <= a || nan >= a);
}

TEST(VectorTests, WritesText)
{
    EXPECT_EQ("1.000000, -2.500000, 0.000000, 1.000000", text(Vector(1, -2.5f, 0, 1).toString()));
    EXPECT_EQ("0.100000, 100000.000000, -0.000000, 1.000000", text(Vector(0.1f, 100000, -0.0f, 1).toString()));
    // The longest output: a sign, 39 digits, a point and six decimals make 47 characters per
    // component, or 194 with the three separators.
    const float large = std::numeric_limits<float>::max();
    const std::string widest = "-340282346638528859811704183484516925440.000000";
    EXPECT_EQ(widest + ", " + widest + ", " + widest + ", " + widest,
              text(Vector(-large, -large, -large, -large).toString()));
}

TEST(VectorTests, ReadsText)
{
    struct Case
    {
        const char* text;
        Vector expected;
    };
    // Missing numbers become 0, even w, which the constructors would set to 1. An unreadable word
    // takes up a component as 0, and signs, exponents and hexadecimal such as 0x10 = 16 are
    // understood.
    const Case cases[] = {
        {"", Vector(0, 0, 0, 0)},
        {"7", Vector(7, 0, 0, 0)},
        {"1 2 3", Vector(1, 2, 3, 0)},
        {"1, 2, 3, 4", Vector(1, 2, 3, 4)},
        {"a 2", Vector(0, 2, 0, 0)},
        {"1 2 3 4 5 6", Vector(1, 2, 3, 4)},
        {" \t1\n  2\r\n\v3\f ", Vector(1, 2, 3, 0)},
        {"-1.5e2 +.25 0x10 1e-3x", Vector(-150, 0.25f, 16, 0.001f)},
        {"1.000000, -2.500000, 0.000000, 1.000000", Vector(1, -2.5f, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The nines would remain visible in a component that reading failed to overwrite.
        Vector v(9, 9, 9, 9);
        v.fromString(c.text);
        EXPECT_TRUE(sameBits(c.expected, v));
    }
}

// The view bounds the text: digits right behind its end are not read, even with no terminator in between.
TEST(VectorTests, ReadsNoFurtherThanTheView)
{
    const char characters[] = {'1', ' ', '2', '5', '5'};
    Vector v;
    v.fromString(qvMemory::StringView(characters, 3));
    EXPECT_TRUE(sameBits(Vector(1, 2, 0, 0), v));
    // A view of length 0 reads as empty text although its pointer leads to digits.
    v.fromString(qvMemory::StringView(characters, 0));
    EXPECT_TRUE(sameBits(Vector(), v));
}

TEST(VectorTests, TextRoundTrips)
{
    // These values need at most three decimals, so six lose nothing; 0.0000001 would be written as
    // 0.000000. The sign of -0 survives because it is printed and read back.
    const Vector values[] = {Vector(1.5f, -2.25f, 1000.125f, 0), Vector(-0.0f, 3, 4, 5)};
    for (const Vector& value : values)
    {
        Vector read;
        read.fromString(value.toString());
        EXPECT_TRUE(sameBits(value, read));
    }
}
