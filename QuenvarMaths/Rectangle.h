#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMaths/Point.h>

namespace qvMaths
{
    // A float rectangle: (x, y) is the corner of smallest coordinates when the extents are not negative.
    class QV_MATHS_API Rectangle
    {
    public:
        Rectangle() = default;
        Rectangle(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
        Rectangle(const Rectangle&) = default;
        Rectangle& operator=(const Rectangle&) = default;
        ~Rectangle() {}

        // Corners and extents add.
        Rectangle operator+(const Rectangle& o) const
        {
            return Rectangle(x + o.x, y + o.y, width + o.width, height + o.height);
        }

        // All four edges belong to the rectangle; a NaN anywhere or a negative extent contains nothing.
        bool pointInside(Point p) const { return p.x >= x && p.y >= y && x + width >= p.x && y + height >= p.y; }

        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
}
