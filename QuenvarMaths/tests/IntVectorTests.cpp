/*
 * Exercises the four-component integer vector: building it from ints, floats and text, changing
 * single components, and measuring, combining and ordering whole vectors. Each test builds its own
 * values and compares complete vectors, so a component that should have stayed untouched is
 * checked too. Much of the weight lies on the edges of the int range, where results must wrap,
 * saturate or become zero.
 */
#include <QuenvarMaths/IntVector.h>
#include <QuenvarMaths/Vector.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using qvMaths::IntVector;

TEST(IntVectorTests, ConstructsAndConverts)
{
    EXPECT_EQ(IntVector(0, 0, 0, 0), IntVector());
    EXPECT_EQ(IntVector(3, 4, 0, 0), IntVector(3, 4));
    EXPECT_EQ(IntVector(3, 4, 5, 0), IntVector(3, 4, 5));
    // Conversion truncates towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(IntVector(2, -2, 0, 0), IntVector(qvMaths::Vector(2.9f, -2.9f, 0.5f, -0.5f)));
    IntVector v;
    v = qvMaths::Vector(7.99f, -1, 3, 1e6f);
    EXPECT_EQ(IntVector(7, -1, 3, 1000000), v);
}

TEST(IntVectorTests, Accessors)
{
    IntVector v(1, 2, 3, 4);
    v.setX(10);
    v.addY(5);
    v.multZ(-3);
    v.setW(v.getW() * 2);
    v.addW(1);
    v.multX(2);
    EXPECT_EQ(IntVector(20, 7, -9, 9), v);
    EXPECT_EQ(20, v.getX());
    EXPECT_EQ(7, v.getY());
    EXPECT_EQ(-9, v.getZ());
}

TEST(IntVectorTests, LengthsAndDistances)
{
    const IntVector v(3, 4);
    EXPECT_EQ(5.0f, v.getLengthVec2());
    EXPECT_EQ(25.0f, v.getLengthSquaredVec4());
    EXPECT_EQ(13.0f, IntVector(3, 4, 12, 7).getLengthVec3());
    // Only x and y count: (4 - 1)² + (5 - 1)² = 25, while the gap of 8 in z and w is ignored.
    EXPECT_EQ(25.0f, IntVector(1, 1, 1, 1).getDistanceSquaredVec2(IntVector(4, 5, 9, 9)));
    EXPECT_EQ(5.0f, IntVector(1, 1, 1, 1).getDistanceVec2(IntVector(4, 5, 9, 9)));
    EXPECT_EQ(13.0f, IntVector(0, 0, 0, 0).getDistanceVec3(IntVector(-3, -4, 12, 100)));
    EXPECT_EQ(2.0f, IntVector(1, 1, 1, 1).getDistanceVec4(IntVector()));
    // Differences are converted before squaring, so a distance survives where a squared integer would not.
    EXPECT_EQ(2.0f * 100000.0f * 100000.0f, IntVector(100000, 100000).getDistanceSquaredVec2(IntVector()));
}

TEST(IntVectorTests, Operators)
{
    const IntVector a(7, -7, 8, -8);
    const IntVector b(2, 3, -4, 5);
    EXPECT_EQ(IntVector(3, -3, 4, -4), a / 2);
    // Per component and truncated: 7 / 2 = 3, -7 / 3 = -2, 8 / -4 = -2, -8 / 5 = -1.
    EXPECT_EQ(IntVector(3, -2, -2, -1), a / b);
    EXPECT_EQ(IntVector(9, -4, 4, -3), a + b);
    EXPECT_EQ(IntVector(5, -10, 12, -13), a - b);
    EXPECT_EQ(IntVector(14, -21, -32, -40), a * b);
    EXPECT_EQ(IntVector(21, -21, 24, -24), a * 3);
    IntVector c = a;
    c += b;
    c -= b;
    c *= b;
    c /= b;
    c *= 2;
    c /= 2;
    EXPECT_EQ(a, c);
    EXPECT_NE(a, IntVector(7, -7, 8, -9));
}

// Values read from files may leave the int range: the results wrap or saturate rather than being undefined.
TEST(IntVectorTests, OutOfRangeResultsAreDefined)
{
    EXPECT_EQ(IntVector(INT_MIN, INT_MAX, 0, -2),
              IntVector(INT_MAX, INT_MIN, 0, INT_MAX) + IntVector(1, -1, 0, INT_MAX));
    // The true quotient, 2147483648, does not fit an int, so it wraps back to INT_MIN.
    EXPECT_EQ(IntVector(INT_MIN, 0, 0, 0), IntVector(INT_MIN, 0, 0, 0) / IntVector(-1, 1, 1, 1));
    // A zero divisor yields 0 for its component instead of trapping.
    EXPECT_EQ(IntVector(0, 0, 0, 0), IntVector(5, -5, 7, 0) / 0);
    EXPECT_EQ(IntVector(0, 3, 0, 0), IntVector(5, 6, 7, 0) / IntVector(0, 2, 0, 0));
    EXPECT_EQ(IntVector(0, 0, 0, 0), IntVector(1 << 16, 0, 0, 0) * IntVector(1 << 16, 0, 0, 0));
    // The squares are formed as integers here: 65536² is 2^32, which wraps to 0 before it becomes
    // a float. The distance functions convert first and keep such values.
    EXPECT_EQ(0.0f, IntVector(1 << 16, 0, 0, 0).getLengthSquaredVec4());
    // Floats beyond the int range saturate at the nearer limit, and NaN becomes 0.
    EXPECT_EQ(IntVector(INT_MAX, INT_MIN, 0, 0),
              IntVector(qvMaths::Vector(1e20f, -1e20f, std::nanf(""), 0)));
}

TEST(IntVectorTests, OrderingIsBySquaredLength)
{
    EXPECT_TRUE(IntVector(1, 0, 0, 0) < IntVector(0, 0, 2, 0));
    EXPECT_TRUE(IntVector(0, 0, 2, 0) > IntVector(1, 0, 0, 0));
    const IntVector a(1, 0, 0, 0);
    const IntVector b(0, -1, 0, 0);
    // Both have squared length 1, so neither is less, yet <= and >= both hold although the vectors
    // differ.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
}

TEST(IntVectorTests, ReadsText)
{
    struct Case
    {
        const char* text;
        IntVector expected;
    };
    // A word that is no number still uses up a component as 0, so -3 lands in z after "x".
    // Trailing letters end a number, extra numbers are dropped, and missing ones become 0.
    const Case cases[] = {
        {"10 20", IntVector(10, 20, 0, 0)},
        {"1.9 x -3", IntVector(1, 0, -3, 0)},
        {"1 2 3 4 5", IntVector(1, 2, 3, 4)},
        {"", IntVector()},
        {"\t+8\n-0 12abc", IntVector(8, 0, 12, 0)},
        {"99999999999 -99999999999", IntVector(INT_MAX, INT_MIN, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        IntVector v(9, 9, 9, 9);
        v.fromString(c.text);
        EXPECT_EQ(c.expected, v);
    }
    const char characters[] = {'4', ' ', '5', '6'};
    IntVector v;
    v.fromString(qvMemory::StringView(characters, 3));
    EXPECT_EQ(IntVector(4, 5, 0, 0), v);
}
