/*
 * Tests quaternions as rotations: built from axis and angle, Euler angles or a matrix, applied to
 * vectors, multiplied together and converted back. Angles are in radians, x, y and z hold the axis
 * part, and w holds the cosine of half the angle. As q and -q turn a vector the same way, the
 * matrix round trip settles the sign before comparing. The == operator is kept for exact results
 * because it compares bits.
 */
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>

#include "MathsExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using qvMaths::Matrix;
using qvMaths::Quaternion;
using qvMaths::Vector;
using qvMathsTests::expectNear;
using qvMathsTests::PI;

TEST(QuaternionTests, IdentityAndEquality)
{
    static_assert(sizeof(Quaternion) == 4 * sizeof(float), "four floats");
    const Quaternion identity;
    EXPECT_TRUE(identity == Quaternion(0, 0, 0, 1));
    EXPECT_FALSE(identity == Quaternion(-0.0f, 0, 0, 1));
    EXPECT_EQ(Vector(0, 0, 0, 0), identity.getAsEulerAngles());
    // A zero rotation has no axis of its own, so the x axis is reported, with the angle 0 in w.
    EXPECT_EQ(Vector(1, 0, 0, 0), identity.getAsAxisAngle());
    // A single vector is taken as Euler angles, so three zeros give the identity.
    EXPECT_TRUE(Quaternion(Vector(0, 0, 0)) == identity);
    EXPECT_TRUE(Quaternion(Matrix()) == identity);
}

TEST(QuaternionTests, AxisAngle)
{
    const Quaternion quarter(Vector(0, 0, 1), PI / 2.0f);
    // Half of the quarter turn is 45 degrees, whose sine and cosine are both 0.7071068.
    expectNear(Quaternion(0, 0, 0.7071068f, 0.7071068f), quarter);
    // The incoming w of 7 is not carried over; the result has w = 1.
    expectNear(Vector(0, 1, 0, 1), quarter.transform(Vector(1, 0, 0, 7)));
    expectNear(Vector(0, 1, 0, 1), quarter * Vector(1, 0, 0, 7));
    // Putting the vector on the left gives the same rotation, not the inverse one.
    expectNear(Vector(0, 1, 0, 1), Vector(1, 0, 0, 7) * quarter);
    Vector v(1, 0, 0, 7);
    v *= quarter;
    expectNear(Vector(0, 1, 0, 1), v);
    Vector applied(1, 0, 0, 7);
    // The argument itself is rotated, and the result is returned as well.
    expectNear(Vector(0, 1, 0, 1), quarter.apply(applied));
    expectNear(Vector(0, 1, 0, 1), applied);

    // The axis is used as given: its length of 2 is multiplied by sin(π/2) = 1, so the quaternion
    // is not of unit length.
    const Quaternion unnormalised = Quaternion().setFromAxisAngle(Vector(0, 0, 2), PI);
    expectNear(Quaternion(0, 0, 2, 0), unnormalised);

    const Vector axisAngle = Quaternion(Vector(0.6f, 0, 0.8f), 1.25f).getAsAxisAngle();
    expectNear(Vector(0.6f, 0, 0.8f, 1.25f), axisAngle, 1e-5f);
    // Not normalised first: |w| > 1 has no angle.
    EXPECT_TRUE(std::isnan(Quaternion(0, 0, 0, 2).getAsAxisAngle().w));
    // The zero quaternion leaves vectors as they are.
    EXPECT_EQ(Vector(1, 2, 3, 1), Quaternion(0, 0, 0, 0).transform(Vector(1, 2, 3, 9)));
}

TEST(QuaternionTests, EulerAnglesRoundTrip)
{
    // The middle angle stays within a quarter turn and the outer ones within a half turn; beyond
    // that, another set of angles would describe the same rotation and the comparison would fail.
    const Vector angles[] = {Vector(0.3f, -0.4f, 0.5f, 0), Vector(-2.5f, 1.2f, 3.0f, 0),
                             Vector(1.0f, -1.5f, -2.9f, 0), Vector(0, 0, 0.7f, 0)};
    for (const Vector& v : angles)
        expectNear(v, Quaternion(v).getAsEulerAngles(), 1e-5f);

    // X first, then Y, then Z.
    const Vector euler(0.3f, 0.5f, 0.7f, 0);
    // The rightmost factor acts first, so the rotation to be applied first, about X, is written
    // last.
    const Quaternion composed = Quaternion(Vector(0, 0, 1), 0.7f) * Quaternion(Vector(0, 1, 0), 0.5f) *
                                Quaternion(Vector(1, 0, 0), 0.3f);
    expectNear(composed, Quaternion(euler), 1e-6f);

    // Past the pole by rounding: clamped rather than NaN.
    const Vector pole = Quaternion(0, 0.7072f, 0, 0.7072f).getAsEulerAngles();
    // The sine comes out as 2 * 0.7072 * 0.7072, about 1.0003, which an arcsine cannot take.
    EXPECT_EQ(1.5707964f, pole.y);
    EXPECT_EQ(-1.5707964f, Quaternion(0, -0.7072f, 0, 0.7072f).getAsEulerAngles().y);
}

TEST(QuaternionTests, ProductsComposeRotations)
{
    const Quaternion q(Vector(0, 0, 1), 0.7f);
    const Quaternion p(Vector(1, 0, 0), 0.3f);
    const Vector v(0.2f, -1.5f, 2.0f, 1);
    expectNear((q * p).transform(v), q.transform(p.transform(v)), 1e-5f);
    Quaternion r = q;
    r *= p;
    EXPECT_TRUE(r == q * p);
    // Hamilton's rule: i·(0.5 + 0.5i - 0.5j + 0.5k) = -0.5 + 0.5i - 0.5j - 0.5k.
    expectNear(Quaternion(0.5f, -0.5f, -0.5f, -0.5f), Quaternion(1, 0, 0, 0) * Quaternion(0.5f, -0.5f, 0.5f, 0.5f));
}

TEST(QuaternionTests, FromOrientationMatrix)
{
    struct Case
    {
        const char* name;
        Matrix matrix;
        Quaternion expected;
    };
    // Sine of 120 degrees, and also of the 60-degree half angle.
    const float s = 0.8660254f;
    // The half turns have a trace of -1, so each must be solved from its largest diagonal element.
    // The last two rows are no rotations and only fix which case wins: for the tie, 1 + m11 - m00
    // - m22 = 2, and half its root is 0.7071.
    const Case cases[] = {
        {"identity (trace)", Matrix(), Quaternion(0, 0, 0, 1)},
        {"half turn about X", Matrix(1, 0, 0, 0, -1, 0, 0, 0, -1), Quaternion(1, 0, 0, 0)},
        {"half turn about Y", Matrix(-1, 0, 0, 0, 1, 0, 0, 0, -1), Quaternion(0, 1, 0, 0)},
        {"half turn about Z", Matrix(-1, 0, 0, 0, -1, 0, 0, 0, 1), Quaternion(0, 0, 1, 0)},
        {"120 degrees about Z", Matrix(-0.5f, -s, 0, s, -0.5f, 0, 0, 0, 1), Quaternion(0, 0, s, 0.5f)},
        // Ties go to the later case: m00 = m11 > m22 takes the Y case, three equal elements the Z case.
        {"tie of X and Y", Matrix(0, 0, 0, 0, 0, 0, 0, 0, -1), Quaternion(0, 0.70710677f, 0, 0)},
        {"three equal", Matrix(-1, 0, 0, 0, -1, 0, 0, 0, -1), Quaternion(0, 0, 0.70710677f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectNear(c.expected, Quaternion().setFromOrientationMatrix(c.matrix));
    }

    // Any unit rotation survives the trip through a matrix, as itself or its negation.
    const Quaternion rotations[] = {Quaternion(Vector(0.36f, 0.48f, 0.8f), 2.9f),
                                    Quaternion(Vector(1, 0, 0), 3.0f), Quaternion(Vector(0, 1, 0), -3.1f),
                                    Quaternion(Vector(0, 0.6f, -0.8f), 0.2f)};
    for (const Quaternion& q : rotations)
    {
        Quaternion back = Quaternion().setFromOrientationMatrix(Matrix().setOrientationComponent(q));
        // The sign of w settles which of the two equal rotations came back. For a half turn w can
        // be 0, and then the axis parts are compared instead.
        if (back.w * q.w < 0 || (back.w == 0 && back.x * q.x + back.y * q.y + back.z * q.z < 0))
            back = Quaternion(-back.x, -back.y, -back.z, -back.w);
        expectNear(q, back, 1e-5f);
    }

    // A transformation's scale and translation are ignored.
    Matrix t;
    const Quaternion q(Vector(0, 1, 0), 0.9f);
    // The scale differs per axis, so it has to be divided out before the rotation can be read.
    t.setToTransformation(Vector(3, 4, 5), q, Vector(2, 7, 0.5f));
    expectNear(q, Quaternion(t), 1e-5f);
    expectNear(q, Quaternion().setFromTransformationMatrix(t), 1e-5f);
}

TEST(QuaternionTests, ReadsText)
{
    Quaternion q;
    q.fromString("0 0 0 1");
    EXPECT_TRUE(q == Quaternion());
    q.fromString("");
    // Empty text gives four zeros, not the identity that a default quaternion holds.
    EXPECT_TRUE(q == Quaternion(0, 0, 0, 0));
    q.fromString("0.5, -0.5, 0.25, 1 9");
    EXPECT_TRUE(q == Quaternion(0.5f, -0.5f, 0.25f, 1));
}
