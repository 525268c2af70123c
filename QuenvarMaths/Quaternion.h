#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/StringView.h>

#include <cstring>

namespace qvMaths
{
    class Matrix;

    // A rotation: (x, y, z) the vector part, w the scalar part; the default is the identity (0, 0, 0, 1).
    // Nothing here normalises; the operations that assume a unit quaternion say so.
    class QV_MATHS_API Quaternion
    {
    public:
        Quaternion() = default;
        Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
        Quaternion(const Vector& axis, float angle) { setFromAxisAngle(axis, angle); }
        explicit Quaternion(const Vector& eulerAngles) { setFromEuler(eulerAngles); }
        explicit Quaternion(const Matrix& m) { setFromTransformationMatrix(m); }
        Quaternion(const Quaternion&) = default;
        Quaternion& operator=(const Quaternion&) = default;

        // Equality is of the stored bit patterns.
        bool operator==(const Quaternion& o) const { return std::memcmp(this, &o, sizeof(Quaternion)) == 0; }

        // The axis is used as given: a non-unit axis gives a non-unit quaternion.
        Quaternion& setFromAxisAngle(const Vector& axis, float angle);
        // Turns about X by angles.x first, then about Y, then about Z.
        Quaternion& setFromEuler(const Vector& angles);
        // The rotation of a pure rotation block (unit columns).
        Quaternion& setFromOrientationMatrix(const Matrix& m);
        // Scale and translation are ignored.
        Quaternion& setFromTransformationMatrix(const Matrix& m);
        // For unit quaternions; (x, y, z) angles, w = 0.
        Vector getAsEulerAngles() const;
        // The axis in x, y, z and the angle in w.
        Vector getAsAxisAngle() const;

        // Rotating by this·o rotates by o first, then by this.
        Quaternion operator*(const Quaternion& o) const
        {
            return Quaternion(w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                              w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z);
        }
        Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }

        // v rotated (exact for unit quaternions), v.w ignored and w of the result 1:
        // v + 2·(w·(q × v) + q × (q × v)), which is R(q)·v with 1 − 2(…) on the diagonal for any q.
        Vector transform(const Vector& v) const
        {
            const float ux = y * v.z - z * v.y, uy = z * v.x - x * v.z, uz = x * v.y - y * v.x;
            const float uux = y * uz - z * uy, uuy = z * ux - x * uz, uuz = x * uy - y * ux;
            return Vector(v.x + 2.0f * (w * ux + uux), v.y + 2.0f * (w * uy + uuy), v.z + 2.0f * (w * uz + uuz),
                          1.0f);
        }
        Vector operator*(const Vector& v) const { return transform(v); }
        Vector& apply(Vector& v) const { return v = transform(v); }

        // Up to four numbers into x, y, z, w; missing ones become 0 (an empty text is not the identity).
        void fromString(const qvMemory::StringView& text);

        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 1.0f;
    };

    inline Vector Vector::operator*(const Quaternion& q) const
    {
        return q.transform(*this);
    }

    inline void Vector::operator*=(const Quaternion& q)
    {
        *this = q.transform(*this);
    }
}
