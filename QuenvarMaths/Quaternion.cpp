/*
 * Converts rotations between quaternions and their axis-angle, Euler, matrix and text forms. The
 * setters overwrite all four components and return the object, which lets the header's
 * constructors delegate to them. The getters expect a unit quaternion and do not normalise it
 * first. Angles are in radians, and the Euler setter and getter share one order of turns.
 */
#include <QuenvarMaths/Quaternion.h>

#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/TextNumbers.h>

#include <cmath>

namespace qvMaths
{
    Quaternion& Quaternion::setFromAxisAngle(const Vector& axis, float angle)
    {
        // Half the angle is stored because transform doubles it: a quarter turn about Z keeps z =
        // w ≈ 0.7071, and transform takes (1, 0, 0) to (1 − 2z², 2wz, 0) = (0, 1, 0).
        const float h = angle * 0.5f;
        const float s = std::sin(h);
        return *this = Quaternion(s * axis.x, s * axis.y, s * axis.z, std::cos(h));
    }

    // Qz(angles.z)·Qy(angles.y)·Qx(angles.x), multiplied out.
    Quaternion& Quaternion::setFromEuler(const Vector& angles)
    {
        const float cx = std::cos(angles.x * 0.5f), sx = std::sin(angles.x * 0.5f);
        const float cy = std::cos(angles.y * 0.5f), sy = std::sin(angles.y * 0.5f);
        const float cz = std::cos(angles.z * 0.5f), sz = std::sin(angles.z * 0.5f);
        return *this = Quaternion(cy * sx * cz - sy * cx * sz, sy * cx * cz + cy * sx * sz,
                                  cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz);
    }

    // The largest of w, x, y, z is found first from the diagonal, so that the division is by a value far
    // from zero. Ties go to the later case.
    Quaternion& Quaternion::setFromOrientationMatrix(const Matrix& a)
    {
        const float m00 = a.m[0][0], m01 = a.m[0][1], m02 = a.m[0][2];
        const float m10 = a.m[1][0], m11 = a.m[1][1], m12 = a.m[1][2];
        const float m20 = a.m[2][0], m21 = a.m[2][1], m22 = a.m[2][2];
        const float trace = m00 + m11 + m22;
        // For a pure rotation the trace is 4w² − 1, so a positive one means w above 0.5. The
        // identity has trace 3, giving w = 0.5·√4 = 1 and e = 0.25.
        if (trace > 0.0f)
        {
            w = 0.5f * std::sqrt(trace + 1.0f);
            const float e = 0.25f / w;
            x = (m21 - m12) * e;
            y = (m02 - m20) * e;
            z = (m10 - m01) * e;
        }
        else if (m00 > m11 && m00 > m22)
        {
            // A half turn about X has the diagonal (1, −1, −1) and trace −1, so it comes here: x =
            // 0.5·√4 = 1 and w = 0.
            x = 0.5f * std::sqrt(1.0f + m00 - m11 - m22);
            const float e = 0.25f / x;
            w = (m21 - m12) * e;
            y = (m10 + m01) * e;
            z = (m20 + m02) * e;
        }
        else if (m11 > m22)
        {
            y = 0.5f * std::sqrt(1.0f + m11 - m00 - m22);
            const float e = 0.25f / y;
            w = (m02 - m20) * e;
            x = (m10 + m01) * e;
            z = (m12 + m21) * e;
        }
        else
        {
            z = 0.5f * std::sqrt(1.0f + m22 - m00 - m11);
            const float e = 0.25f / z;
            w = (m10 - m01) * e;
            x = (m02 + m20) * e;
            y = (m12 + m21) * e;
        }
        return *this;
    }

    Quaternion& Quaternion::setFromTransformationMatrix(const Matrix& m)
    {
        // The branches above need unit columns: the identity scaled by 2 has trace 6 and would
        // give w = 0.5·√7 ≈ 1.32 instead of 1.
        return setFromOrientationMatrix(m.getOrientationComponent());
    }

    Vector Quaternion::getAsEulerAngles() const
    {
        // Rounding can push the sine of the Y angle just past ±1 near the poles: clamp it there.
        const float halfPi = 1.5707964f;
        const float t = 2.0f * (w * y - x * z);
        const float angleY = std::fabs(t) >= 1.0f ? std::copysign(halfPi, t) : std::asin(t);
        return Vector(std::atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y)), angleY,
                      std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)), 0.0f);
    }

    Vector Quaternion::getAsAxisAngle() const
    {
        const float s = std::sqrt(1.0f - w * w);
        const float angle = 2.0f * std::acos(w);
        // The vector part is too short to give a direction, and the turn is close to 0 (w = 1) or
        // 2π (w = −1), so any unit axis serves.
        if (s < 1e-7f)
            return Vector(1.0f, 0.0f, 0.0f, angle);
        return Vector(x / s, y / s, z / s, angle);
    }

    void Quaternion::fromString(const qvMemory::StringView& text)
    {
        // readFloats leaves entries without a token unwritten, so the zeros must be in place
        // first.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        TextNumbers::readFloats(text, values, 4);
        *this = Quaternion(values[0], values[1], values[2], values[3]);
    }
}
