#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/StringView.h>

#include <cstring>

namespace qvMaths
{
    class Quaternion;

    // A 4×4 float matrix stored row by row (m[row][column]), 16-byte aligned. Points are column vectors:
    // p maps to M·p, A·B applies B first, and a transformation keeps its translation in column 3 and the
    // image of axis c, scaled, in column c of the upper-left 3×3 block. The default value is the identity.
    class QV_MATHS_API Matrix
    {
    public:
        Matrix() : Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) {}
        // The upper-left 2×2 block, row by row; identity elsewhere.
        Matrix(float m00, float m01, float m10, float m11) : Matrix(m00, m01, 0, m10, m11, 0, 0, 0, 1) {}
        // The upper-left 3×3 block, row by row; identity elsewhere.
        Matrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : Matrix(m00, m01, m02, 0, m10, m11, m12, 0, m20, m21, m22, 0, 0, 0, 0, 1)
        {
        }
        Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
               float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
        {
        }
        Matrix(const Matrix&) = default;
        Matrix& operator=(const Matrix&) = default;

        Vector getRow0() const { return getRow(0); }
        Vector getRow1() const { return getRow(1); }
        Vector getRow2() const { return getRow(2); }
        Vector getRow3() const { return getRow(3); }
        Vector getCol0() const { return getCol(0); }
        Vector getCol1() const { return getCol(1); }
        Vector getCol2() const { return getCol(2); }
        Vector getCol3() const { return getCol(3); }
        // Indices beyond 3 read 0 and write nothing.
        float get(unsigned int row, unsigned int col) const { return row < 4 && col < 4 ? m[row][col] : 0.0f; }
        Matrix& set(float value, unsigned int row, unsigned int col)
        {
            if (row < 4 && col < 4)
                m[row][col] = value;
            return *this;
        }

        // Inverses of a singular block give the identity, except inverseMat2, which then changes nothing.
        Matrix getInverseMat2() const;
        Matrix& inverseMat2();
        Matrix getInverseMat3() const;
        Matrix& inverseMat3();
        Matrix getInverseMat4() const;
        Matrix& inverseMat4();
        Matrix getTranspose() const;
        Matrix& transpose();

        float getDeterminantMat2() const;
        float getDeterminantMat3() const;
        float getDeterminantMat4() const;
        float getTraceMat2() const { return m[0][0] + m[1][1]; }
        float getTraceMat3() const { return m[0][0] + m[1][1] + m[2][2]; }
        float getTraceMat4() const { return m[0][0] + m[1][1] + m[2][2] + m[3][3]; }

        Vector getPositionComponent() const { return Vector(m[0][3], m[1][3], m[2][3], 1.0f); }
        Matrix& setPositionComponent(const Vector& p)
        {
            m[0][3] = p.x;
            m[1][3] = p.y;
            m[2][3] = p.z;
            return *this;
        }
        // Column lengths of the 3×3 block, w = 1.
        Vector getScaleComponent() const;
        Matrix& setScaleComponent(const Vector& s);
        // The 3×3 block with unit columns, no translation, last row (0, 0, 0, 1).
        Matrix getOrientationComponent() const;
        // The rotation of q, keeping the current column lengths.
        Matrix& setOrientationComponent(const Quaternion& q);
        // Translation · rotation · scale.
        Matrix& setToTransformation(const Vector& position, const Quaternion& rotation, const Vector& scale);
        void getDecomposed(Vector& position, Matrix& orientation, Vector& scale) const;

        // A left-handed view: the camera at position looks along +z of view space, +y up, +x to the right.
        Matrix& setToViewMatrixDirection(const Vector& position, const Vector& direction, const Vector& up);
        // Depth from the near plane maps to 0 and from the far plane to 1, after division by w.
        Matrix& setToPerspectiveMatrix(float fieldOfViewY, float aspectRatio, float nearPlane, float farPlane);
        Matrix& setToOrthographicMatrix(float width, float height, float nearPlane, float farPlane);

        // Equality is of the stored bit patterns.
        bool operator==(const Matrix& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
        bool operator!=(const Matrix& o) const { return !(*this == o); }

        Matrix operator+(const Matrix& o) const
        {
            Matrix result(UNINITIALISED);
            for (int i = 0; i < 16; ++i)
                result.at(i) = at(i) + o.at(i);
            return result;
        }
        Matrix operator-(const Matrix& o) const
        {
            Matrix result(UNINITIALISED);
            for (int i = 0; i < 16; ++i)
                result.at(i) = at(i) - o.at(i);
            return result;
        }
        Matrix operator*(float s) const
        {
            Matrix result(UNINITIALISED);
            for (int i = 0; i < 16; ++i)
                result.at(i) = at(i) * s;
            return result;
        }
        Matrix operator/(float s) const
        {
            Matrix result(UNINITIALISED);
            for (int i = 0; i < 16; ++i)
                result.at(i) = at(i) / s;
            return result;
        }
        // this·b. Each result row is a sum of b's rows weighted by this row's elements, the shape that
        // keeps four lanes busy.
        Matrix operator*(const Matrix& b) const
        {
            Matrix result(UNINITIALISED);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    result.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c] +
                                     m[r][3] * b.m[3][c];
            return result;
        }
        // Matrix times column vector over all four components, without division by w.
        Vector operator*(const Vector& v) const
        {
            return Vector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                          m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w);
        }
        // The rotation of this matrix as a quaternion, times q.
        Quaternion operator*(const Quaternion& q) const;
        Matrix& operator+=(const Matrix& o) { return *this = *this + o; }
        Matrix& operator-=(const Matrix& o) { return *this = *this - o; }
        Matrix& operator*=(const Matrix& b) { return *this = *this * b; }
        Matrix& operator*=(float s) { return *this = *this * s; }
        Matrix& operator/=(float s) { return *this = *this / s; }

        // Up to sixteen numbers, row by row, replace the matrix; missing ones come from the identity.
        Matrix& fromString(const qvMemory::StringView& text);

        alignas(16) float m[4][4];

    private:
        // For results whose every element is written at once.
        enum Uninitialised
        {
            UNINITIALISED
        };
        explicit Matrix(Uninitialised) {}

        Vector getRow(int r) const { return Vector(m[r][0], m[r][1], m[r][2], m[r][3]); }
        Vector getCol(int c) const { return Vector(m[0][c], m[1][c], m[2][c], m[3][c]); }
        float& at(int i) { return m[i / 4][i % 4]; }
        float at(int i) const { return m[i / 4][i % 4]; }
    };

    inline Vector Vector::operator*(const Matrix& a) const
    {
        return Vector(x * a.m[0][0] + y * a.m[1][0] + z * a.m[2][0] + w * a.m[3][0],
                      x * a.m[0][1] + y * a.m[1][1] + z * a.m[2][1] + w * a.m[3][1],
                      x * a.m[0][2] + y * a.m[1][2] + z * a.m[2][2] + w * a.m[3][2],
                      x * a.m[0][3] + y * a.m[1][3] + z * a.m[2][3] + w * a.m[3][3]);
    }

    inline void Vector::operator*=(const Matrix& a)
    {
        *this = *this * a;
    }
}
