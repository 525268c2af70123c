#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/StringView.h>

#include <cstring>
#include <xmmintrin.h>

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
        // this·b. Each result row is the sum of b's rows weighted by this row's elements, added in the order
        // m[r][0]·b[0][c] + m[r][1]·b[1][c] + m[r][2]·b[2][c] + m[r][3]·b[3][c], four columns at a time
        // (SSE is part of every x86-64 processor).
        Matrix operator*(const Matrix& b) const
        {
            const __m128 b0 = _mm_load_ps(b.m[0]);
            const __m128 b1 = _mm_load_ps(b.m[1]);
            const __m128 b2 = _mm_load_ps(b.m[2]);
            const __m128 b3 = _mm_load_ps(b.m[3]);
            Matrix result(UNINITIALISED);
            for (int r = 0; r < 4; ++r)
            {
                const __m128 a = _mm_load_ps(m[r]);
                __m128 sum = _mm_mul_ps(_mm_shuffle_ps(a, a, 0x00), b0);
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(a, a, 0x55), b1));
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(a, a, 0xAA), b2));
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(a, a, 0xFF), b3));
                _mm_store_ps(result.m[r], sum);
            }
            return result;
        }
        // Matrix times column vector over all four components, without division by w: component r is
        // m[r][0]·v.x + m[r][1]·v.y + m[r][2]·v.z + m[r][3]·v.w, summed as (x + z) + (y + w) so that the four
        // rows reduce with half the shuffles of a full transpose.
        Vector operator*(const Vector& v) const
        {
            const __m128 column = _mm_loadu_ps(&v.x);
            const __m128 p0 = _mm_mul_ps(_mm_load_ps(m[0]), column);
            const __m128 p1 = _mm_mul_ps(_mm_load_ps(m[1]), column);
            const __m128 p2 = _mm_mul_ps(_mm_load_ps(m[2]), column);
            const __m128 p3 = _mm_mul_ps(_mm_load_ps(m[3]), column);
            // (p0.x + p0.z, p1.x + p1.z, p0.y + p0.w, p1.y + p1.w), and the same for rows 2 and 3.
            const __m128 rows01 = _mm_add_ps(_mm_unpacklo_ps(p0, p1), _mm_unpackhi_ps(p0, p1));
            const __m128 rows23 = _mm_add_ps(_mm_unpacklo_ps(p2, p3), _mm_unpackhi_ps(p2, p3));
            float out[4];
            _mm_storeu_ps(out, _mm_add_ps(_mm_movelh_ps(rows01, rows23), _mm_movehl_ps(rows23, rows01)));
            return Vector(out[0], out[1], out[2], out[3]);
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
        __m128 sum = _mm_mul_ps(_mm_set1_ps(x), _mm_load_ps(a.m[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(y), _mm_load_ps(a.m[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(z), _mm_load_ps(a.m[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w), _mm_load_ps(a.m[3])));
        float out[4];
        _mm_storeu_ps(out, sum);
        return Vector(out[0], out[1], out[2], out[3]);
    }

    inline void Vector::operator*=(const Matrix& a)
    {
        *this = *this * a;
    }
}
