/*
 * Checks box corners, their world-space copies and the six-plane visibility test against numbers
 * worked out by hand. A box holds local corners and transformed corners; updateTransformation
 * derives the second set from the first, and checkAgainst reads the transformed set, so a box has
 * to be transformed before it can be tested away from its local place. A frustum is built from
 * view and projection matrices or set plane by plane, and the last test uses the second way to let
 * a single plane decide.
 */
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/scene/Frustum.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qvGraphics::BoundingBox;
using qvGraphics::Frustum;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    // Compares w as well, which tells points from sizes: a centre has to come back with w 1, the
    // side lengths with w 0.
    void expectVector(const Vector& actual, const Vector& expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
        EXPECT_FLOAT_EQ(actual.w, expected.w);
    }

    // The offsets sit in the fourth element of each row, the layout for a matrix multiplied by a
    // column vector.
    Matrix translation(float x, float y, float z)
    {
        return Matrix(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
    }

    // A camera at the origin looking along +z, near 1, far 10.
    Frustum viewVolume()
    {
        // A field of view of 90 degrees with aspect 1 puts the side planes at |x| = z and |y| = z,
        // so the cases below can be checked by eye.
        Matrix projection;
        projection.setToPerspectiveMatrix(1.5707964f, 1.0f, 1.0f, 10.0f);
        Frustum frustum;
        frustum.buildFrustum(Matrix(), projection);
        return frustum;
    }

    BoundingBox placed(const Vector& center, float halfSize)
    {
        BoundingBox box(Vector(0, 0, 0), halfSize);
        box.updateTransformation(translation(center.x, center.y, center.z));
        return box;
    }
}

TEST(BoundingBoxTest, CubeCornersFollowTheBitsOfTheirIndex)
{
    const BoundingBox box(Vector(1, 2, 3), 0.5f);
    // Bit 0 chooses x, bit 1 y, bit 2 z.
    for (unsigned int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const Vector expected((i & 1) ? 1.5f : 0.5f, (i & 2) ? 2.5f : 1.5f, (i & 4) ? 3.5f : 2.5f, 1.0f);
        expectVector(box.getPoints()[i], expected);
        expectVector(box.getTransformedPoints()[i], expected);
    }
    expectVector(box.getCenter(), Vector(1, 2, 3, 1));
    expectVector(box.getAxisAlignedSides(), Vector(1, 1, 1, 0));

    // The second vector holds half sizes per axis. Index 6 is binary 110, so low x, high y and
    // high z: (-1, 2, 3). The sides are full lengths, twice the half sizes.
    const BoundingBox extents(Vector(0, 0, 0), Vector(1, 2, 3));
    expectVector(extents.getPoints()[6], Vector(-1, 2, 3, 1));
    expectVector(extents.getAxisAlignedSides(), Vector(2, 4, 6, 0));
}

TEST(BoundingBoxTest, SetPointsReplacesAtMostEightCornersAndResetsTheWorldCorners)
{
    BoundingBox box(Vector(0, 0, 0), 1.0f);
    // Moved first, so that world corners left over from the shift by 5 would show up below, where
    // setPoints has to make them equal to the local ones.
    box.updateTransformation(translation(5, 0, 0));
    const Vector three[3] = {Vector(7, 7, 7), Vector(8, 8, 8), Vector(9, 9, 9)};
    box.setPoints({three, 3});
    expectVector(box.getPoints()[2], Vector(9, 9, 9));
    expectVector(box.getPoints()[3], Vector(1, 1, -1));
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_EQ(box.getTransformedPoints()[i], box.getPoints()[i]) << i;

    Vector ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = Vector(float(i), 0, 0);
    const BoundingBox fromView({ten, 10});
    expectVector(fromView.getPoints()[7], Vector(7, 0, 0));

    const Vector moved[1] = {Vector(-3, 0, 0)};
    box.setTransformedPoints({moved, 1});
    expectVector(box.getTransformedPoints()[0], Vector(-3, 0, 0));
    expectVector(box.getPoints()[0], Vector(7, 7, 7));
}

TEST(BoundingBoxTest, TransformationMovesOnlyTheWorldCorners)
{
    BoundingBox box(Vector(1, 2, 3), 0.5f);
    box.updateTransformation(translation(10, 0, 0));
    expectVector(box.getCenter(), Vector(1, 2, 3, 1));
    expectVector(box.getTransformedCenter(), Vector(11, 2, 3, 1));
    expectVector(box.getTransformedPoints()[7], Vector(11.5f, 2.5f, 3.5f, 1));
    expectVector(box.getPoints()[7], Vector(1.5f, 2.5f, 3.5f, 1));
    // Sides are local even after a rotation.
    box.updateTransformation(Matrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    expectVector(box.getAxisAlignedSides(), Vector(1, 1, 1, 0));
}

TEST(FrustumTest, IdentityMatricesGiveTheUnitPlanes)
{
    Frustum frustum;
    frustum.buildFrustum(Matrix(), Matrix());
    // A point p is inside when n·p + w >= 0: (1, 0, 0, 1) keeps x >= -1 and (-1, 0, 0, 1) keeps x
    // <= 1. The order is left, right, bottom, top, near, far.
    const Vector expected[6] = {Vector(1, 0, 0, 1),  Vector(-1, 0, 0, 1), Vector(0, 1, 0, 1),
                                Vector(0, -1, 0, 1), Vector(0, 0, 1, 1),  Vector(0, 0, -1, 1)};
    for (unsigned int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        expectVector(frustum.getPlane(i), expected[i]);
    }
}

TEST(FrustumTest, PlanesAreNormalisedAndFaceInwards)
{
    const Frustum frustum = viewVolume();
    for (unsigned int i = 0; i < 6; ++i)
        EXPECT_NEAR(frustum.getPlane(i).getLengthVec3(), 1.0f, 1e-6f) << i;
    // Far plane: z <= 10.
    expectVector(frustum.getPlane(5), Vector(0, 0, -1, 10));
    const Frustum copy = frustum;
    EXPECT_EQ(copy.getPlane(0), frustum.getPlane(0));
}

TEST(FrustumTest, BoxesInsideOutsideAndStraddling)
{
    const Frustum frustum = viewVolume();
    struct Case
    {
        const char* what;
        Vector center;
        float halfSize;
        bool visible;
    };
    // With near 1 and far 10 the clip depth is (10z - 10) / 9 and w is z, so the plane at depth -w
    // lies at z = 10/19, about 0.53. The last box spans 0.5 to 0.7 and so reaches past it.
    const Case cases[] = {
        {"inside", Vector(0, 0, 5), 0.5f, true},
        {"behind the far plane", Vector(0, 0, 20), 1.0f, false},
        {"crossing the far plane", Vector(0, 0, 10), 1.0f, true},
        {"left of the view", Vector(-20, 0, 5), 1.0f, false},
        {"above the view", Vector(0, 20, 5), 1.0f, false},
        {"straddling the right plane", Vector(5, 0, 5), 1.0f, true},
        {"behind the camera", Vector(0, 0, -5), 1.0f, false},
        // The near plane kept is the one at clip depth -w, so a box just before the near distance stays.
        {"between the camera and the near distance", Vector(0, 0, 0.6f), 0.1f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placed(c.center, c.halfSize).checkAgainst(frustum), c.visible) << c.what;
}

TEST(FrustumTest, CornersOnAPlaneAndDegenerateBoxes)
{
    Frustum frustum;
    // A zero normal with w 1 gives 1 for any finite point, so these planes let everything through
    // and plane 0 alone decides.
    for (unsigned int i = 0; i < 6; ++i)
        frustum.setPlane(Vector(0, 0, 0, 1), i);
    frustum.setPlane(Vector(1, 0, 0, 0), 0);
    // All corners exactly on plane 0 pass it.
    const BoundingBox flat(Vector(0, 3, 3), Vector(0, 1, 1));
    EXPECT_TRUE(flat.checkAgainst(frustum));
    // A default box is the origin: on plane 0 as well.
    EXPECT_TRUE(BoundingBox().checkAgainst(frustum));
    // Now x has to be at least 1; the origin gives -1 and is rejected.
    frustum.setPlane(Vector(1, 0, 0, -1), 0);
    EXPECT_FALSE(BoundingBox().checkAgainst(frustum));
    // A NaN comparison never passes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    frustum.setPlane(Vector(nan, 0, 0, 1), 0);
    EXPECT_FALSE(flat.checkAgainst(frustum));
}
