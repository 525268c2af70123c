/*
 * Holds an x and y float pair that starts at the origin and copies member by member; no value is
 * checked.
 */
#pragma once

#include <QuenvarMaths/MathsApi.h>

namespace qvMaths
{
    // A two-dimensional float position.
    class QV_MATHS_API Point
    {
    public:
        Point() = default;
        Point(float x, float y) : x(x), y(y) {}
        Point(const Point&) = default;
        Point& operator=(const Point&) = default;
        ~Point() {}

        float x = 0.0f;
        float y = 0.0f;
    };
}
