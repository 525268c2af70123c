/*
 * Covers the 4x4 float matrix from its bytes in memory up to camera and object transformations.
 * Matrices are stored row by row and multiply column vectors, so a translation sits in the last
 * column and the right-hand factor of a product acts first. Results whose arithmetic is exact are
 * compared with ==, which looks at bits; those that pass through trigonometry or rounding division
 * mostly go through expectNear. The transformation tests also tie the matrix to Quaternion, since
 * both must describe the same rotation.
 */
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>

#include "MathsExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>

using qvMaths::Matrix;
using qvMaths::Quaternion;
using qvMaths::Vector;
using qvMathsTests::expectNear;
using qvMathsTests::PI;

namespace
{
    // The two zeros compare equal, so the sign has to be asked for separately.
    bool isNegativeZero(float value) { return value == 0.0f && std::signbit(value); }

    // Starts from the identity, so only m[0][3], m[1][3] and m[2][3] change.
    Matrix translation(float x, float y, float z) { return Matrix().setPositionComponent(Vector(x, y, z)); }
}

TEST(MatrixTests, LayoutIsSixteenAlignedFloatsRowByRow)
{
    static_assert(sizeof(Matrix) == 16 * sizeof(float), "sixteen floats and nothing else");
    static_assert(alignof(Matrix) == 16, "16-byte aligned in records and arrays");
    static_assert(std::is_trivially_copyable<Matrix>::value, "copied as bytes into shader constants");
    // The single char in front would leave the matrix at a small offset if its alignment were
    // lower; 16 shows that padding was inserted.
    struct Record
    {
        char tag;
        Matrix matrix;
    };
    static_assert(offsetof(Record, matrix) == 16, "aligned inside records");
    Matrix matrices[3];
    for (const Matrix& matrix : matrices)
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&matrix) % 16);
    Matrix* onHeap = new Matrix[3];
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(onHeap) % 16);
    delete[] onHeap;

    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float raw[16];
    // Copying the raw bytes tests the storage order itself, without relying on any accessor.
    std::memcpy(raw, &a, sizeof raw);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<float>(i + 1), raw[i]);
}

TEST(MatrixTests, ConstructorsAndAccess)
{
    EXPECT_EQ(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), Matrix());
    // The shorter constructors fill the upper left 2x2 or 3x3 block and leave the rest as in the
    // identity.
    EXPECT_EQ(Matrix(1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), Matrix(1, 2, 3, 4));
    EXPECT_EQ(Matrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1), Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9));

    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(Vector(5, 6, 7, 8), a.getRow1());
    EXPECT_EQ(Vector(13, 14, 15, 16), a.getRow3());
    EXPECT_EQ(Vector(1, 5, 9, 13), a.getCol0());
    EXPECT_EQ(Vector(4, 8, 12, 16), a.getCol3());
    EXPECT_EQ(Vector(2, 6, 10, 14), a.getCol1());
    EXPECT_EQ(Vector(9, 10, 11, 12), a.getRow2());
    EXPECT_EQ(Vector(3, 7, 11, 15), a.getCol2());
    EXPECT_EQ(Vector(1, 2, 3, 4), a.getRow0());
    EXPECT_EQ(7.0f, a.get(1, 2));
    // Valid indices are 0 to 3; reading outside them gives 0 rather than a neighbouring element.
    EXPECT_EQ(0.0f, a.get(4, 0));
    EXPECT_EQ(0.0f, a.get(0, 4));

    Matrix b = a;
    // Writes outside the matrix are ignored but still return it, so calls can be chained.
    b.set(5, 0, 4).set(5, 4, 0);
    EXPECT_EQ(a, b);
    // The value comes first, then row and column.
    b.set(-1, 3, 2);
    EXPECT_EQ(-1.0f, b.m[3][2]);
    EXPECT_EQ(Matrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), a.getTranspose());
    EXPECT_EQ(a, Matrix(a).transpose().transpose());
    // The diagonal is 1, 6, 11, 16: all four sum to 34, the first three to 18, the first two to 7.
    EXPECT_EQ(34.0f, a.getTraceMat4());
    EXPECT_EQ(18.0f, a.getTraceMat3());
    EXPECT_EQ(7.0f, a.getTraceMat2());
}

TEST(MatrixTests, EqualityIsOfBits)
{
    Matrix withNegativeZero;
    // As floats, 0 and -0 are equal; only a comparison of bits tells these matrices apart.
    withNegativeZero.m[0][1] = -0.0f;
    EXPECT_FALSE(Matrix() == withNegativeZero);
    EXPECT_TRUE(Matrix() != withNegativeZero);
}

TEST(MatrixTests, InversesOfBlocks)
{
    // The determinant is 1 * 4 - 2 * 2 = 0. Without an inverse, the copying form returns the
    // identity, while the in-place form leaves the matrix as it was.
    const Matrix singular(1, 2, 2, 4);
    EXPECT_EQ(Matrix(), singular.getInverseMat2());
    EXPECT_EQ(singular, Matrix(singular).inverseMat2());

    const Matrix sevens(2, 7, 7, 7, 7, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
    Matrix diagonal = sevens;
    diagonal.m[0][1] = 0.0f;
    diagonal.m[1][0] = 0.0f;
    // The in-place form keeps everything outside the 2x2 block, hence the sevens. Off the diagonal
    // a zero is negated, and the bitwise comparison makes the expected -0.0f matter.
    EXPECT_EQ(Matrix(0.5f, -0.0f, 7, 7, -0.0f, 0.25f, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7), Matrix(diagonal).inverseMat2());
    EXPECT_EQ(Matrix(0.5f, -0.0f, -0.0f, 0.25f), diagonal.getInverseMat2());
    // Here the determinant is 2 * 4 - 7 * 7 = -41, so the block becomes 4, -7, -7, 2 divided by
    // -41.
    expectNear(Matrix(4.0f / -41.0f, 7.0f / 41.0f, 7, 7, 7.0f / 41.0f, 2.0f / -41.0f, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7),
               Matrix(sevens).inverseMat2());
    expectNear(Matrix(-2, 1, 1.5f, -0.5f), Matrix(1, 2, 3, 4).getInverseMat2());

    const Matrix moved = translation(1, 2, 3);
    // The 3x3 block of a pure translation is the identity. Both 3x3 forms drop the translation,
    // unlike the in-place 2x2 form, which keeps what lies outside its block.
    EXPECT_EQ(Matrix(), moved.getInverseMat3());
    EXPECT_EQ(Matrix(), Matrix(moved).inverseMat3());
    expectNear(translation(-1, -2, -3), moved.getInverseMat4());
    expectNear(translation(-1, -2, -3), Matrix(moved).inverseMat4());

    const Matrix block(2, 0, 1, 1, 3, 0, 0, 1, 4);
    expectNear(Matrix(), block * block.getInverseMat3());
    EXPECT_FLOAT_EQ(25.0f, block.getDeterminantMat3());
    // The second row is twice the first, so the determinant is 0 and the identity comes back.
    EXPECT_EQ(Matrix(), Matrix(1, 2, 3, 2, 4, 6, 0, 1, 1).getInverseMat3());
    EXPECT_EQ(Matrix(), Matrix(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5).getInverseMat4());
    // For a singular 4x4 matrix the in-place form also gives the identity, unlike inverseMat2,
    // which leaves its input alone.
    EXPECT_EQ(Matrix(), Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).inverseMat4());
}

TEST(MatrixTests, InverseOfWellConditionedMatrices)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> element(-1.0f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        Matrix a;
        // Adding 4 keeps the diagonal at 3 or more, while the other three elements of a row add up
        // to at most 3 in size. That keeps the matrices far enough from singular for the tight
        // tolerance.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                a.m[r][c] = element(random) + (r == c ? 4.0f : 0.0f);
        expectNear(Matrix(), a * a.getInverseMat4(), 1e-5f);
        // Matrix products depend on order, so the inverse is tried from both sides.
        expectNear(Matrix(), a.getInverseMat4() * a, 1e-5f);
        // The determinant is the product of the inverse's reciprocal.
        EXPECT_NEAR(1.0f, a.getDeterminantMat4() * a.getInverseMat4().getDeterminantMat4(), 1e-4f);
    }
}

TEST(MatrixTests, Determinants)
{
    EXPECT_EQ(-2.0f, Matrix(1, 2, 3, 4).getDeterminantMat2());
    EXPECT_FLOAT_EQ(-3.0f, Matrix(1, 2, 3, 4, 5, 6, 7, 8, 10).getDeterminantMat3());
    // Triangular: the product of the diagonal.
    EXPECT_FLOAT_EQ(120.0f, Matrix(2, 9, 9, 9, 0, 3, 9, 9, 0, 0, 4, 9, 0, 0, 0, 5).getDeterminantMat4());
    // Swapping two rows changes the sign.
    EXPECT_FLOAT_EQ(-120.0f, Matrix(0, 3, 9, 9, 2, 9, 9, 9, 0, 0, 4, 9, 0, 0, 0, 5).getDeterminantMat4());
}

TEST(MatrixTests, ProductsFollowTheColumnVectorConvention)
{
    const Matrix moved = translation(1, 2, 3);
    EXPECT_EQ(Vector(1, 2, 3, 1), moved * Vector(0, 0, 0, 1));
    // A vector on the left is a row vector: (0, 0, 0, 1) picks out the bottom row, which holds no
    // translation, so nothing moves.
    EXPECT_EQ(Vector(0, 0, 0, 1), Vector(0, 0, 0, 1) * moved);
    const Matrix rowZero(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The 5 in row 0, column 3 adds 5 * x to w: 5 * 1 + 4 = 9. With the vector on the right it
    // adds 5 * w to x instead: 1 + 5 * 4 = 21.
    EXPECT_EQ(Vector(1, 2, 3, 9), Vector(1, 2, 3, 4) * rowZero);
    Vector v(1, 2, 3, 4);
    v *= rowZero;
    EXPECT_EQ(Vector(1, 2, 3, 9), v);
    EXPECT_EQ(Vector(21, 2, 3, 4), rowZero * Vector(1, 2, 3, 4));

    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Matrix b(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    // The first element is row 0 of a times column 0 of b: 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4 = 80.
    EXPECT_EQ(Matrix(80, 70, 60, 50, 240, 214, 188, 162, 400, 358, 316, 274, 560, 502, 444, 386), a * b);
    Matrix c = a;
    // The argument goes on the right, so c becomes c * b and not b * c.
    c *= b;
    EXPECT_EQ(a * b, c);

    // A·B applies B first: scaling then moving puts the scaled point at the offset.
    const Matrix scale(2, 0, 0, 0, 2, 0, 0, 0, 2);
    EXPECT_EQ(Vector(3, 4, 5, 1), (moved * scale) * Vector(1, 1, 1, 1));
    // Moving first means the offset is scaled too: (1 + 1) * 2 = 4 for x.
    EXPECT_EQ(Vector(4, 6, 8, 1), (scale * moved) * Vector(1, 1, 1, 1));
}

TEST(MatrixTests, ElementWiseArithmetic)
{
    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Matrix twice(2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32);
    EXPECT_EQ(twice, a + a);
    EXPECT_EQ(a, twice - a);
    EXPECT_EQ(twice, a * 2.0f);
    EXPECT_EQ(a, twice / 2.0f);
    Matrix c = a;
    c += a;
    EXPECT_EQ(twice, c);
    c -= a;
    EXPECT_EQ(a, c);
    c *= 2.0f;
    EXPECT_EQ(twice, c);
    c /= 2.0f;
    EXPECT_EQ(a, c);
    // Each element is truly divided; multiplying by a rounded 1/3 could differ in the last bit.
    EXPECT_EQ(0.3f / 3.0f, (Matrix() * 0.3f / 3.0f).m[0][0]);
}

TEST(MatrixTests, CameraMatrices)
{
    Matrix view;
    // Direction and up vector have lengths 2 and 3, yet the result is unscaled, so both get
    // normalised. A tolerance of 0 asks for exact values but, unlike ==, accepts either sign of
    // zero.
    view.setToViewMatrixDirection(Vector(0, 0, -5), Vector(0, 0, 2), Vector(0, 3, 0));
    expectNear(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1), view, 0.0f);
    // A camera looking along +x sees +x ahead (+z of view space), +y up and -z to its right.
    view.setToViewMatrixDirection(Vector(1, 2, 3), Vector(4, 0, 0), Vector(0, 1, 0));
    // The point lies 10 units along +x from the camera at (1, 2, 3), so it ends up at depth 10.
    expectNear(Vector(0, 0, 10, 1), view * Vector(11, 2, 3, 1));
    expectNear(Vector(1, 0, 0, 1), view * Vector(1, 2, 2, 1));
    expectNear(Vector(0, 1, 0, 1), view * Vector(1, 3, 3, 1));

    Matrix perspective;
    // The half angle is 45 degrees, whose cotangent is 1; the aspect ratio of 2 halves that for x.
    // Depth uses 101 / (101 - 1) = 1.01, and the 1 in row 3 copies the view depth into w.
    perspective.setToPerspectiveMatrix(PI / 2.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(0.5f, perspective.m[0][0], 1e-6f);
    EXPECT_NEAR(1.0f, perspective.m[1][1], 1e-6f);
    EXPECT_FLOAT_EQ(1.01f, perspective.m[2][2]);
    EXPECT_FLOAT_EQ(-1.01f, perspective.m[2][3]);
    EXPECT_EQ(1.0f, perspective.m[3][2]);
    EXPECT_EQ(0.0f, perspective.m[3][3]);
    // Depth runs from 0 to 1 only after division by w: 1.01 - 1.01 = 0 at the near plane, and (101
    // * 1.01 - 1.01) / 101 = 1 at the far plane.
    const Vector nearPoint = perspective * Vector(0, 0, 1, 1);
    const Vector farPoint = perspective * Vector(0, 0, 101, 1);
    EXPECT_NEAR(0.0f, nearPoint.z / nearPoint.w, 1e-6f);
    EXPECT_NEAR(1.0f, farPoint.z / farPoint.w, 1e-6f);

    Matrix orthographic;
    orthographic.setToOrthographicMatrix(800, 600, 0, 10);
    EXPECT_EQ(0.0025f, orthographic.m[0][0]);
    EXPECT_EQ(2.0f / 600.0f, orthographic.m[1][1]);
    EXPECT_FLOAT_EQ(1.0f / 300.0f, orthographic.m[1][1]);
    EXPECT_EQ(0.1f, orthographic.m[2][2]);
    // The depth offset is the negated near distance over the range, which for a near distance of 0
    // is -0.
    EXPECT_TRUE(isNegativeZero(orthographic.m[2][3]));
    EXPECT_EQ(1.0f, orthographic.m[3][3]);
    // Depths 2 to 6 map to 0 to 1, that is 0.25 * z - 0.5.
    orthographic.setToOrthographicMatrix(2, 2, 2, 6);
    EXPECT_EQ(Vector(1, -1, 0, 1), orthographic * Vector(1, -1, 2, 1));
    EXPECT_EQ(Vector(0, 0, 1, 1), orthographic * Vector(0, 0, 6, 1));
}

TEST(MatrixTests, TransformationComponents)
{
    Matrix t;
    t.setToTransformation(Vector(1, 2, 3), Quaternion(), Vector(2, 3, 4));
    EXPECT_EQ(Matrix(2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1), t);
    // Scale and position are returned with w = 1, as the expected vectors show.
    EXPECT_EQ(Vector(2, 3, 4, 1), t.getScaleComponent());
    EXPECT_EQ(Vector(1, 2, 3, 1), t.getPositionComponent());
    EXPECT_EQ(Matrix(), t.getOrientationComponent());
    EXPECT_EQ(Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1), Matrix().setScaleComponent(Vector(2, 2, 2)));

    // A general transformation comes apart again and applies scale, then rotation, then translation.
    const Quaternion rotation = Quaternion(Vector(1, 2, 3).normalizeVec3(), 0.8f);
    t.setToTransformation(Vector(-4, 5, 6), rotation, Vector(0.5f, 2, 3));
    Vector position, scale;
    Matrix orientation;
    t.getDecomposed(position, orientation, scale);
    expectNear(Vector(-4, 5, 6, 1), position);
    expectNear(Vector(0.5f, 2, 3, 1), scale);
    expectNear(Matrix().setOrientationComponent(rotation), orientation);
    const Vector v(1, -2, 0.5f, 1);
    // The offset has w = 0 because the rotated vector already carries w = 1, which is what t * v
    // gives as well.
    expectNear(rotation.transform(v * Vector(0.5f, 2, 3, 1)) + Vector(-4, 5, 6, 0), t * v);

    // Orientation replaced, scale and translation kept.
    Matrix turned = t;
    const Quaternion quarter(Vector(0, 0, 1), PI / 2.0f);
    turned.setOrientationComponent(quarter);
    expectNear(Vector(0.5f, 2, 3, 1), turned.getScaleComponent());
    expectNear(Vector(-4, 5, 6, 1), turned.getPositionComponent());
    // Scale acts first: (1, 0, 0) shrinks to 0.5, the quarter turn points it along +y, and the
    // translation raises y to 5 + 0.5.
    expectNear(Vector(-4, 5.5f, 6, 1), turned * Vector(1, 0, 0, 1));

    Matrix rescaled = t;
    // With scale set to 1 and position to 0, only the rotation is left.
    rescaled.setScaleComponent(Vector(1, 1, 1));
    expectNear(orientation, rescaled.setPositionComponent(Vector(0, 0, 0)));
    // The matrix's rotation as a quaternion, times another quaternion.
    const Quaternion product = t * quarter;
    const Quaternion expected = rotation * quarter;
    // A quaternion and its negation are the same rotation, and the conversion from a matrix may
    // return either, so the signs are matched before comparing.
    const float sign = product.w * expected.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * product.x, 1e-5f);
    EXPECT_NEAR(expected.y, sign * product.y, 1e-5f);
    EXPECT_NEAR(expected.z, sign * product.z, 1e-5f);
    EXPECT_NEAR(expected.w, sign * product.w, 1e-5f);
}

TEST(MatrixTests, ReadsText)
{
    // Starting with fives would expose an element that the parser failed to reset.
    Matrix a(5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5);
    EXPECT_EQ(Matrix(), a.fromString(""));
    EXPECT_EQ(Matrix(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), a.fromString("2"));
    const Matrix counted(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(counted, a.fromString("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"));
    EXPECT_EQ(counted, a.fromString("1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16 17"));
    // Elements without a number come from the identity, not from the previous contents. The "x"
    // counts as 0 for the first element, and the comma after 3 does no harm.
    EXPECT_EQ(Matrix(0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), a.fromString("x 3, 0"));
    const char characters[] = {'7', ' ', '8', '9'};
    // The view ends after three characters, so the second number is 8 and not 89.
    EXPECT_EQ(Matrix(7, 8, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
              a.fromString(qvMemory::StringView(characters, 3)));
}
