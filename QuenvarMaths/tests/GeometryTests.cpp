/*
 * Checks that a rectangle counts a point on its border as inside, and that points and rectangles
 * add, copy and default to zero as plain values. The border cases sit in one table that a single
 * loop runs through, with the point traced so a failure names its row.
 */
#include <QuenvarMaths/Point.h>
#include <QuenvarMaths/Rectangle.h>

#include <gtest/gtest.h>

#include <cmath>

using qvMaths::Point;
using qvMaths::Rectangle;

TEST(GeometryTests, PointInsideIncludesEveryEdge)
{
    struct Case
    {
        Rectangle rectangle;
        Point point;
        bool inside;
    };
    // Rectangle (10, 20, 100, 50) spans x 10 to 110 and y 20 to 70, so x = 110 passes and 110.01
    // fails. A width of -5 leaves no x that fits, and NaN fails its comparisons.
    const Case cases[] = {
        {Rectangle(10, 20, 100, 50), Point(110, 70), true},
        {Rectangle(10, 20, 100, 50), Point(110.01f, 70), false},
        {Rectangle(10, 20, 100, 50), Point(10, 20), true},
        {Rectangle(10, 20, 100, 50), Point(9.99f, 30), false},
        {Rectangle(10, 20, 100, 50), Point(50, 70.01f), false},
        {Rectangle(10, 20, 100, 50), Point(50, 19.99f), false},
        {Rectangle(10, 20, 100, 50), Point(50, 45), true},
        {Rectangle(0, 0, 0, 0), Point(0, 0), true},
        {Rectangle(0, 0, -5, 5), Point(-1, 1), false},
        {Rectangle(0, 0, 5, 5), Point(std::nanf(""), 1), false},
        {Rectangle(0, std::nanf(""), 5, 5), Point(1, 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.inside, c.rectangle.pointInside(c.point));
    }
}

TEST(GeometryTests, ValuesAndSums)
{
    const Rectangle sum = Rectangle(1, 2, 3, 4) + Rectangle(10, 20, 30, 40);
    EXPECT_EQ(11.0f, sum.x);
    EXPECT_EQ(22.0f, sum.y);
    EXPECT_EQ(33.0f, sum.width);
    EXPECT_EQ(44.0f, sum.height);
    const Rectangle empty;
    EXPECT_EQ(0.0f, empty.x + empty.y + empty.width + empty.height);
    Point p(3, 4);
    p = Point(5, 6);
    EXPECT_EQ(5.0f, p.x);
    EXPECT_EQ(6.0f, p.y);
    EXPECT_EQ(0.0f, Point().x);
}
