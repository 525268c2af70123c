/*
 * Holds four integers and does component-wise arithmetic on them that stays defined for every
 * input. The arithmetic operators and the add and mult methods go through the private add, sub,
 * mul and div, so wrapping and division by zero are decided in one place. Compound operators reuse
 * the binary ones, and lengths, distances and ordering give or compare floats derived from the
 * integer components.
 */
#pragma once

#include <QuenvarMaths/MathsApi.h>
#include <QuenvarMemory/StringView.h>

#include <cmath>

namespace qvMaths
{
    // A forward declaration is enough here, because the conversions that read a Vector's
    // components are defined in the source file.
    class Vector;

    // Four 32-bit signed integers. Unlike Vector, the two- and three-component constructors set w to 0.
    class QV_MATHS_API IntVector
    {
    public:
        // The member initialisers make this all zeros, and they also supply the components that
        // the shorter constructors leave out.
        IntVector() = default;
        IntVector(int x, int y) : x(x), y(y) {}
        IntVector(int x, int y, int z) : x(x), y(y), z(z) {}
        IntVector(int x, int y, int z, int w) : x(x), y(y), z(z), w(w) {}
        // Truncates each component toward zero; NaN gives 0 and values beyond the int range the nearest end.
        IntVector(const Vector& other);
        IntVector(const IntVector&) = default;
        IntVector& operator=(const IntVector&) = default;
        IntVector& operator=(const Vector& other);
        ~IntVector() {}

        int getX() const { return x; }
        int getY() const { return y; }
        int getZ() const { return z; }
        int getW() const { return w; }
        void setX(int value) { x = value; }
        void setY(int value) { y = value; }
        void setZ(int value) { z = value; }
        void setW(int value) { w = value; }
        // These wrap like the operators: adding 1 to 2147483647 gives -2147483648.
        void addX(int value) { x = add(x, value); }
        void addY(int value) { y = add(y, value); }
        void addZ(int value) { z = add(z, value); }
        void addW(int value) { w = add(w, value); }
        void multX(int value) { x = mul(x, value); }
        void multY(int value) { y = mul(y, value); }
        void multZ(int value) { z = mul(z, value); }
        void multW(int value) { w = mul(w, value); }

        // Lengths square in integers and convert the sum; distances convert each difference, then square in
        // float.
        float getLengthSquaredVec2() const { return static_cast<float>(add(mul(x, x), mul(y, y))); }
        // The products and sums wrap before the conversion, so this is the true squared length
        // only while the sum of squares is at most 2147483647. A vector (46340, 0, 0) still fits,
        // with 2147395600; 46341 in its place does not.
        float getLengthSquaredVec3() const { return static_cast<float>(add(add(mul(x, x), mul(y, y)), mul(z, z))); }
        float getLengthSquaredVec4() const
        {
            return static_cast<float>(add(add(add(mul(x, x), mul(y, y)), mul(z, z)), mul(w, w)));
        }
        float getLengthVec2() const { return std::sqrt(getLengthSquaredVec2()); }
        float getLengthVec3() const { return std::sqrt(getLengthSquaredVec3()); }
        float getLengthVec4() const { return std::sqrt(getLengthSquaredVec4()); }
        float getDistanceSquaredVec2(const IntVector& o) const { return distanceSquared(o, 2); }
        float getDistanceSquaredVec3(const IntVector& o) const { return distanceSquared(o, 3); }
        float getDistanceSquaredVec4(const IntVector& o) const { return distanceSquared(o, 4); }
        float getDistanceVec2(const IntVector& o) const { return std::sqrt(distanceSquared(o, 2)); }
        float getDistanceVec3(const IntVector& o) const { return std::sqrt(distanceSquared(o, 3)); }
        float getDistanceVec4(const IntVector& o) const { return std::sqrt(distanceSquared(o, 4)); }

        IntVector operator+(const IntVector& o) const
        {
            return IntVector(add(x, o.x), add(y, o.y), add(z, o.z), add(w, o.w));
        }
        IntVector operator-(const IntVector& o) const
        {
            return IntVector(sub(x, o.x), sub(y, o.y), sub(z, o.z), sub(w, o.w));
        }
        IntVector operator*(const IntVector& o) const
        {
            return IntVector(mul(x, o.x), mul(y, o.y), mul(z, o.z), mul(w, o.w));
        }
        // Integer quotients truncate toward zero.
        IntVector operator/(const IntVector& o) const
        {
            return IntVector(div(x, o.x), div(y, o.y), div(z, o.z), div(w, o.w));
        }
        IntVector operator*(int s) const { return IntVector(mul(x, s), mul(y, s), mul(z, s), mul(w, s)); }
        IntVector operator/(int s) const { return IntVector(div(x, s), div(y, s), div(z, s), div(w, s)); }
        // The compound forms return nothing, so they cannot be chained, and they take their
        // wrapping and zero-divisor rules from the binary operators.
        void operator+=(const IntVector& o) { *this = *this + o; }
        void operator-=(const IntVector& o) { *this = *this - o; }
        void operator*=(const IntVector& o) { *this = *this * o; }
        void operator/=(const IntVector& o) { *this = *this / o; }
        void operator*=(int s) { *this = *this * s; }
        void operator/=(int s) { *this = *this / s; }

        bool operator==(const IntVector& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
        bool operator!=(const IntVector& o) const { return !(*this == o); }
        // Ordering is by squared four-component length.
        bool operator<(const IntVector& o) const { return getLengthSquaredVec4() < o.getLengthSquaredVec4(); }
        // Ordering and equality answer different questions: (1, 0, 0, 0) and (0, 1, 0, 0) are
        // unequal, yet neither is less than the other and both <= and >= hold. A container sorted
        // with < would treat them as equivalent.
        bool operator<=(const IntVector& o) const { return getLengthSquaredVec4() <= o.getLengthSquaredVec4(); }
        bool operator>(const IntVector& o) const { return getLengthSquaredVec4() > o.getLengthSquaredVec4(); }
        bool operator>=(const IntVector& o) const { return getLengthSquaredVec4() >= o.getLengthSquaredVec4(); }

        // Up to four integers separated by white space replace the whole vector; missing ones become 0.
        void fromString(const qvMemory::StringView& text);

        // distanceSquared reaches the components by index starting from x, so they must stay
        // adjacent and in the order x, y, z, w.
        int x = 0;
        int y = 0;
        int z = 0;
        int w = 0;

    private:
        // Results beyond the 32-bit range wrap around, and a zero divisor gives 0, where the plain operators
        // would be undefined (and stop a sanitised build) for values read from files.
        static int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
        // Unsigned arithmetic is modulo 2^32, so -2147483648 minus 1 comes out as 2147483647.
        static int sub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
        static int mul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }
        // A divisor of -1 is handled by negation because -2147483648 / -1 does not fit an int; sub
        // wraps it back to -2147483648. Other quotients use plain division, so -7 / 2 gives -3.
        static int div(int a, int b) { return b == 0 ? 0 : b == -1 ? sub(0, a) : a / b; }

        // Compares the first count components, from 2 to 4. Only the subtraction can wrap;
        // squaring in float keeps large distances usable, so points 50000 apart in x give
        // 2500000000, which an int could not hold.
        float distanceSquared(const IntVector& o, int count) const
        {
            const int* a = &x;
            const int* b = &o.x;
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                const float difference = static_cast<float>(sub(a[i], b[i]));
                sum += difference * difference;
            }
            return sum;
        }
    };
}
