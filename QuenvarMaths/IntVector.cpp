/*
 * Builds integer vectors from float vectors and from text; assignment and text reading both
 * replace all four components.
 */
#include <QuenvarMaths/IntVector.h>

#include <QuenvarMaths/TextNumbers.h>
#include <QuenvarMaths/Vector.h>

#include <climits>

namespace qvMaths
{
    namespace
    {
        // A float outside the int range, or NaN, has no defined conversion: saturate it.
        int truncate(float value)
        {
            // NaN alone differs from itself. Both range tests below are false for it, so it must
            // be caught before the cast.
            if (!(value == value))
                return 0;
            // The bound is 2^31 because INT_MAX has no exact float; -2^31 has one and converts
            // normally, hence the strict comparison below.
            if (value >= 2147483648.0f)
                return INT_MAX;
            if (value < -2147483648.0f)
                return INT_MIN;
            return static_cast<int>(value);
        }
    }

    IntVector::IntVector(const Vector& other)
    : x(truncate(other.x))
    , y(truncate(other.y))
    , z(truncate(other.z))
    , w(truncate(other.w))
    {
    }

    IntVector& IntVector::operator=(const Vector& other)
    {
        *this = IntVector(other);
        return *this;
    }

    void IntVector::fromString(const qvMemory::StringView& text)
    {
        int values[4] = {0, 0, 0, 0};
        TextNumbers::readInts(text, values, 4);
        *this = IntVector(values[0], values[1], values[2], values[3]);
    }
}
