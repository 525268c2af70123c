#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <cmath>
#include <cstring>

namespace qvMaths
{
    class IntVector;
    class Matrix;
    class Quaternion;

    // Four floats with the alignment of a float. What w means is the user's choice: the two- and
    // three-float constructors make a point (w = 1), the default constructor zeros. The suffix Vec2, Vec3 or
    // Vec4 of an operation says how many leading components take part.
    class QV_MATHS_API Vector
    {
    public:
        Vector() = default;
        Vector(float x, float y) : x(x), y(y), z(0.0f), w(1.0f) {}
        Vector(float x, float y, float z) : x(x), y(y), z(z), w(1.0f) {}
        Vector(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
        Vector(const IntVector& other);
        Vector(const Vector&) = default;
        Vector& operator=(const Vector&) = default;
        Vector& operator=(const IntVector& other);

        float getLengthSquaredVec2() const { return x * x + y * y; }
        float getLengthSquaredVec3() const { return x * x + y * y + z * z; }
        float getLengthSquaredVec4() const { return x * x + y * y + z * z + w * w; }
        float getLengthVec2() const { return std::sqrt(getLengthSquaredVec2()); }
        float getLengthVec3() const { return std::sqrt(getLengthSquaredVec3()); }
        float getLengthVec4() const { return std::sqrt(getLengthSquaredVec4()); }

        static float distanceSquaredVec2(const Vector& a, const Vector& b) { return (a - b).getLengthSquaredVec2(); }
        static float distanceSquaredVec3(const Vector& a, const Vector& b) { return (a - b).getLengthSquaredVec3(); }
        static float distanceSquaredVec4(const Vector& a, const Vector& b) { return (a - b).getLengthSquaredVec4(); }
        static float distanceVec2(const Vector& a, const Vector& b) { return (a - b).getLengthVec2(); }
        static float distanceVec3(const Vector& a, const Vector& b) { return (a - b).getLengthVec3(); }
        static float distanceVec4(const Vector& a, const Vector& b) { return (a - b).getLengthVec4(); }
        float getDistanceSquaredVec2(const Vector& o) const { return distanceSquaredVec2(*this, o); }
        float getDistanceSquaredVec3(const Vector& o) const { return distanceSquaredVec3(*this, o); }
        float getDistanceSquaredVec4(const Vector& o) const { return distanceSquaredVec4(*this, o); }
        float getDistanceVec2(const Vector& o) const { return distanceVec2(*this, o); }
        float getDistanceVec3(const Vector& o) const { return distanceVec3(*this, o); }
        float getDistanceVec4(const Vector& o) const { return distanceVec4(*this, o); }

        static float dotVec2(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y; }
        static float dotVec3(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
        static float dotVec4(const Vector& a, const Vector& b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }
        float dotProductVec2(const Vector& o) const { return dotVec2(*this, o); }
        float dotProductVec3(const Vector& o) const { return dotVec3(*this, o); }
        float dotProductVec4(const Vector& o) const { return dotVec4(*this, o); }

        Vector& normalizeVec2() { return normalizeFirst(2); }
        Vector& normalizeVec3() { return normalizeFirst(3); }
        Vector& normalizeVec4() { return normalizeFirst(4); }
        Vector getNormalizedVec2() const { return Vector(*this).normalizeVec2(); }
        Vector getNormalizedVec3() const { return Vector(*this).normalizeVec3(); }
        Vector getNormalizedVec4() const { return Vector(*this).normalizeVec4(); }

        // a × b over three components, keeping the w of a.
        static Vector crossVec3(const Vector& a, const Vector& b)
        {
            return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w);
        }
        Vector getCrossVec3(const Vector& o) const { return crossVec3(*this, o); }
        Vector& setAsCrossVec3(const Vector& o)
        {
            *this = crossVec3(*this, o);
            return *this;
        }

        Vector operator+(const Vector& o) const { return Vector(x + o.x, y + o.y, z + o.z, w + o.w); }
        Vector operator-(const Vector& o) const { return Vector(x - o.x, y - o.y, z - o.z, w - o.w); }
        Vector operator*(const Vector& o) const { return Vector(x * o.x, y * o.y, z * o.z, w * o.w); }
        Vector operator/(const Vector& o) const { return Vector(x / o.x, y / o.y, z / o.z, w / o.w); }
        Vector operator*(float s) const { return Vector(x * s, y * s, z * s, w * s); }
        Vector operator/(float s) const { return Vector(x / s, y / s, z / s, w / s); }
        Vector operator-() const { return Vector(-x, -y, -z, -w); }
        void operator+=(const Vector& o) { *this = *this + o; }
        void operator-=(const Vector& o) { *this = *this - o; }
        void operator*=(const Vector& o) { *this = *this * o; }
        void operator/=(const Vector& o) { *this = *this / o; }
        void operator*=(float s) { *this = *this * s; }
        void operator/=(float s) { *this = *this / s; }

        // Row vector times matrix: component j is x·m[0][j] + y·m[1][j] + z·m[2][j] + w·m[3][j]. Points are
        // transformed by Matrix::operator*(const Vector&) instead. Defined in Matrix.h.
        inline Vector operator*(const Matrix& m) const;
        inline void operator*=(const Matrix& m);
        // The vector rotated by the quaternion, w of the result 1, as Quaternion::transform. Defined in
        // Quaternion.h.
        inline Vector operator*(const Quaternion& q) const;
        inline void operator*=(const Quaternion& q);

        // Equality is of the stored bit patterns: -0 differs from 0, a NaN equals its copy.
        bool operator==(const Vector& o) const { return std::memcmp(this, &o, sizeof(Vector)) == 0; }
        bool operator!=(const Vector& o) const { return !(*this == o); }
        // Ordering is by squared four-component length; any NaN makes every ordering false.
        bool operator<(const Vector& o) const { return getLengthSquaredVec4() < o.getLengthSquaredVec4(); }
        bool operator<=(const Vector& o) const { return getLengthSquaredVec4() <= o.getLengthSquaredVec4(); }
        bool operator>(const Vector& o) const { return getLengthSquaredVec4() > o.getLengthSquaredVec4(); }
        bool operator>=(const Vector& o) const { return getLengthSquaredVec4() >= o.getLengthSquaredVec4(); }

        // "x, y, z, w", each component as "%f".
        qvMemory::String toString() const;
        // Up to four numbers separated by white space replace the whole vector; missing ones become 0.
        void fromString(const qvMemory::StringView& text);

        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;

    private:
        // One division, then a multiplication per component; a zero length zeros the components and a NaN
        // length leaves NaN.
        Vector& normalizeFirst(int count)
        {
            float* components = &x;
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += components[i] * components[i];
            const float length = std::sqrt(sum);
            if (length == 0.0f)
            {
                for (int i = 0; i < count; ++i)
                    components[i] = 0.0f;
                return *this;
            }
            const float factor = 1.0f / length;
            for (int i = 0; i < count; ++i)
                components[i] *= factor;
            return *this;
        }
    };
}

// The cross-type products above are inline; their definitions come with the other types.
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
