/*
 * Inverts, decomposes and builds 4×4 transformation and camera matrices. The 4×4 determinant and
 * inverse share one set of 2×2 minors, while the scale and orientation methods share the column
 * lengths of the upper-left 3×3 block. Rotations from quaternions are written by one helper that
 * takes the scale for each column. Most in-place methods build a complete result first and then
 * assign it; those that edit elements directly depend on reading old values before overwriting
 * them.
 */
#include <QuenvarMaths/Matrix.h>

#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/TextNumbers.h>

#include <cmath>

namespace qvMaths
{
    namespace
    {
        // Row 3 is left out, so this is the scale along axis c. It is never negative, so a
        // mirrored axis reports the same length as an unmirrored one.
        float columnLength(const Matrix& a, int c)
        {
            return std::sqrt(a.m[0][c] * a.m[0][c] + a.m[1][c] * a.m[1][c] + a.m[2][c] * a.m[2][c]);
        }

        // Writes R(q) into the 3×3 block with column c multiplied by scale[c]. The diagonal uses the four
        // squares, so a quaternion of length L also scales by L². Doubling is exact, so 2·(a)·s is formed as
        // a·(2·s).
        void writeRotation(Matrix& a, const Quaternion& q, const float scale[3])
        {
            const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
            const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
            const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
            const float twice0 = 2.0f * scale[0], twice1 = 2.0f * scale[1], twice2 = 2.0f * scale[2];
            // For a quarter turn about z, q is (0, 0, s, s) with s² = 0.5. With unit scale,
            // m[0][0] is 0.5 - 0.5 = 0, m[0][1] is -1 and m[1][0] is 1, so +x turns to +y.
            a.m[0][0] = (xx + ww - yy - zz) * scale[0];
            a.m[0][1] = (xy - zw) * twice1;
            a.m[0][2] = (xz + yw) * twice2;
            a.m[1][0] = (xy + zw) * twice0;
            a.m[1][1] = (ww - xx + yy - zz) * scale[1];
            a.m[1][2] = (yz - xw) * twice2;
            a.m[2][0] = (xz - yw) * twice0;
            a.m[2][1] = (yz + xw) * twice1;
            a.m[2][2] = (ww - xx - yy + zz) * scale[2];
        }

        // The twelve 2×2 determinants of rows 0-1 (s) and rows 2-3 (c): the Laplace expansion by pairs of
        // rows builds the determinant and all sixteen cofactors from them, sharing the products.
        struct PairMinors
        {
            // Indices 0 to 5 stand for the column pairs (0,1), (0,2), (0,3), (1,2), (1,3) and
            // (2,3), in both groups.
            explicit PairMinors(const float (&m)[4][4])
            : s0(m[0][0] * m[1][1] - m[1][0] * m[0][1])
            , s1(m[0][0] * m[1][2] - m[1][0] * m[0][2])
            , s2(m[0][0] * m[1][3] - m[1][0] * m[0][3])
            , s3(m[0][1] * m[1][2] - m[1][1] * m[0][2])
            , s4(m[0][1] * m[1][3] - m[1][1] * m[0][3])
            , s5(m[0][2] * m[1][3] - m[1][2] * m[0][3])
            , c0(m[2][0] * m[3][1] - m[3][0] * m[2][1])
            , c1(m[2][0] * m[3][2] - m[3][0] * m[2][2])
            , c2(m[2][0] * m[3][3] - m[3][0] * m[2][3])
            , c3(m[2][1] * m[3][2] - m[3][1] * m[2][2])
            , c4(m[2][1] * m[3][3] - m[3][1] * m[2][3])
            , c5(m[2][2] * m[3][3] - m[3][2] * m[2][3])
            {
            }

            // Each s minor is multiplied by the c minor of the two remaining columns, with the
            // sign of that column split. For a diagonal of 2, 3, 4, 5 only s0 = 6 and c5 = 20 are
            // non-zero, which gives 120.
            float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }

            const float s0, s1, s2, s3, s4, s5;
            const float c0, c1, c2, c3, c4, c5;
        };
    }

    Matrix Matrix::getInverseMat2() const
    {
        const float det = getDeterminantMat2();
        if (det == 0.0f)
            return Matrix();
        // The diagonal swaps and the other two change sign: rows (1, 2) and (3, 4) have
        // determinant -2 and give (-2, 1) and (1.5, -0.5). Elements outside the block come out as
        // identity.
        return Matrix(m[1][1] / det, -m[0][1] / det, -m[1][0] / det, m[0][0] / det);
    }

    Matrix& Matrix::inverseMat2()
    {
        const float det = getDeterminantMat2();
        if (det == 0.0f)
            return *this;
        // Only the 2×2 block is rewritten, so the other twelve elements keep their values, unlike
        // in the result of getInverseMat2.
        const float r = 1.0f / det;
        // Kept aside because the next line overwrites it before m[1][1] needs it.
        const float m00 = m[0][0];
        m[0][0] = m[1][1] * r;
        m[0][1] = -m[0][1] * r;
        m[1][0] = -m[1][0] * r;
        m[1][1] = m00 * r;
        return *this;
    }

    Matrix Matrix::getInverseMat3() const
    {
        const float det = getDeterminantMat3();
        if (det == 0.0f)
            return Matrix();
        const float r = 1.0f / det;
        // These are the cofactors in transposed order, times the reciprocal of the determinant.
        // The nine-value constructor resets row 3 and column 3, so a translation is not carried
        // over.
        return Matrix((m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r,
                      (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r, (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r,
                      (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r,
                      (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r,
                      (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r);
    }

    Matrix& Matrix::inverseMat3()
    {
        // Replaces the whole matrix, including any translation, and a singular block turns it into
        // the identity.
        return *this = getInverseMat3();
    }

    Matrix Matrix::getInverseMat4() const
    {
        const PairMinors p(m);
        const float s0 = p.s0, s1 = p.s1, s2 = p.s2, s3 = p.s3, s4 = p.s4, s5 = p.s5;
        const float c0 = p.c0, c1 = p.c1, c2 = p.c2, c3 = p.c3, c4 = p.c4, c5 = p.c5;
        const float det = p.determinant();
        // Only an exact zero counts as singular; a tiny determinant still goes through and gives
        // very large elements.
        if (det == 0.0f)
            return Matrix();
        const float r = 1.0f / det;
        // Columns 0 and 1 of the result combine rows 1 and 0 with the c minors; columns 2 and 3
        // combine rows 3 and 2 with the s minors. For a pure translation of 5 in x, s4 is -5 and
        // the element at row 0, column 3 becomes -5.
        return Matrix((m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * r,
                      (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * r,
                      (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * r,
                      (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * r,
                      (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * r,
                      (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * r,
                      (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * r,
                      (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * r,
                      (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * r,
                      (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * r,
                      (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * r,
                      (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * r,
                      (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * r,
                      (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * r,
                      (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * r,
                      (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * r);
    }

    Matrix& Matrix::inverseMat4()
    {
        return *this = getInverseMat4();
    }

    Matrix Matrix::getTranspose() const
    {
        return Matrix(m[0][0], m[1][0], m[2][0], m[3][0], m[0][1], m[1][1], m[2][1], m[3][1], m[0][2], m[1][2],
                      m[2][2], m[3][2], m[0][3], m[1][3], m[2][3], m[3][3]);
    }

    Matrix& Matrix::transpose()
    {
        return *this = getTranspose();
    }

    float Matrix::getDeterminantMat2() const
    {
        return m[1][1] * m[0][0] - m[1][0] * m[0][1];
    }

    float Matrix::getDeterminantMat3() const
    {
        return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
               m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
    }

    float Matrix::getDeterminantMat4() const
    {
        return PairMinors(m).determinant();
    }

    Vector Matrix::getScaleComponent() const
    {
        return Vector(columnLength(*this, 0), columnLength(*this, 1), columnLength(*this, 2), 1.0f);
    }

    Matrix& Matrix::setScaleComponent(const Vector& s)
    {
        const float wanted[3] = {s.x, s.y, s.z};
        for (int c = 0; c < 3; ++c)
        {
            // A column of length 2 with a wanted scale of 6 is multiplied by 3. The direction
            // stays, a negative wanted value flips it, and the current length must not be zero.
            const float k = wanted[c] / columnLength(*this, c);
            for (int r = 0; r < 3; ++r)
                m[r][c] *= k;
        }
        return *this;
    }

    Matrix Matrix::getOrientationComponent() const
    {
        // Starts as the identity, and the loop fills only the 3×3 block, so the last row and
        // column need no further work.
        Matrix result;
        for (int c = 0; c < 3; ++c)
        {
            const float k = 1.0f / columnLength(*this, c);
            for (int r = 0; r < 3; ++r)
                result.m[r][c] = m[r][c] * k;
        }
        return result;
    }

    Matrix& Matrix::setOrientationComponent(const Quaternion& q)
    {
        // The lengths must be read before writeRotation overwrites the columns they come from.
        // They are preserved only for a unit q, since its squared length multiplies them.
        const float lengths[3] = {columnLength(*this, 0), columnLength(*this, 1), columnLength(*this, 2)};
        writeRotation(*this, q, lengths);
        return *this;
    }

    Matrix& Matrix::setToTransformation(const Vector& position, const Quaternion& rotation, const Vector& scale)
    {
        const float scales[3] = {scale.x, scale.y, scale.z};
        writeRotation(*this, rotation, scales);
        // Together with the block above, these set all sixteen elements, so the previous contents
        // do not matter. With scale 2, no rotation and position (5, 0, 0), the point (1, 0, 0)
        // maps to (7, 0, 0).
        m[0][3] = position.x;
        m[1][3] = position.y;
        m[2][3] = position.z;
        m[3][0] = 0.0f;
        m[3][1] = 0.0f;
        m[3][2] = 0.0f;
        m[3][3] = 1.0f;
        return *this;
    }

    void Matrix::getDecomposed(Vector& position, Matrix& orientation, Vector& scale) const
    {
        position = getPositionComponent();
        // Written before the scale is read, so orientation must not refer to this same matrix: the
        // scale would then be measured on unit columns.
        orientation = getOrientationComponent();
        scale = getScaleComponent();
    }

    Matrix& Matrix::setToViewMatrixDirection(const Vector& position, const Vector& direction, const Vector& up)
    {
        const Vector d = direction.getNormalizedVec3();
        const Vector u = up.getNormalizedVec3();
        // Neither orthogonalised nor normalised: the caller gives an up perpendicular to the direction.
        const Vector right = Vector::crossVec3(u, d);
        // The rows are the camera axes, and the negated dot products move the camera to the
        // origin. A camera at (0, 0, -10) looking along +z sees the world origin at depth 10.
        return *this = Matrix(right.x, right.y, right.z, -Vector::dotVec3(right, position), u.x, u.y, u.z,
                              -Vector::dotVec3(u, position), d.x, d.y, d.z, -Vector::dotVec3(d, position), 0, 0,
                              0, 1);
    }

    Matrix& Matrix::setToPerspectiveMatrix(float fieldOfViewY, float aspectRatio, float nearPlane, float farPlane)
    {
        const float h = fieldOfViewY * 0.5f;
        // The cotangent of half the vertical angle, in radians: a field of view of π/2 gives 1.
        // The angle must not be zero.
        const float c = std::cos(h) / std::sin(h);
        const float depth = farPlane - nearPlane;
        // The last row copies view z into w. With planes at 1 and 101 the depth terms are 1.01 and
        // -1.01, so z = 1 gives 0 and z = 101 gives 101 / 101 = 1.
        return *this = Matrix(c / aspectRatio, 0, 0, 0, 0, c, 0, 0, 0, 0, farPlane / depth,
                              (-nearPlane * farPlane) / depth, 0, 0, 1, 0);
    }

    Matrix& Matrix::setToOrthographicMatrix(float width, float height, float nearPlane, float farPlane)
    {
        const float depth = farPlane - nearPlane;
        // Here w stays 1 and depth is linear: with planes at 10 and 110, z = 60 gives 0.6 - 0.1 =
        // 0.5. In x, half the width maps to 1.
        return *this = Matrix(2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, 1.0f / depth,
                              (-nearPlane) / depth, 0, 0, 0, 1);
    }

    Quaternion Matrix::operator*(const Quaternion& q) const
    {
        // The column lengths are divided out first, so the quaternion is taken from unit columns;
        // translation plays no part.
        return Quaternion().setFromOrientationMatrix(getOrientationComponent()) * q;
    }

    Matrix& Matrix::fromString(const qvMemory::StringView& text)
    {
        // Prefilled with the identity for the elements the text does not reach: the four numbers 1
        // 0 0 5 replace row 0 and leave a translation of 5 in x.
        float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        TextNumbers::readFloats(text, values, 16);
        return *this = Matrix(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                              values[7], values[8], values[9], values[10], values[11], values[12], values[13],
                              values[14], values[15]);
    }
}
