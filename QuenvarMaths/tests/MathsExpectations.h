#pragma once

#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>

#include <gtest/gtest.h>

// Component-wise comparisons within a tolerance, for results that go through trigonometry or division.
namespace qvMathsTests
{
    // Half a turn in radians, for the rotation cases.
    const float PI = 3.14159265358979f;

    template<typename FourFloats>
    void expectNear(const FourFloats& expected, const FourFloats& actual, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
        EXPECT_NEAR(expected.w, actual.w, tolerance);
    }

    inline void expectNear(const qvMaths::Matrix& expected, const qvMaths::Matrix& actual, float tolerance = 1e-5f)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tolerance) << "row " << r << ", column " << c;
    }
}
