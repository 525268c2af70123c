/*
 * Converts vectors from integer vectors and to and from text. fromString can read what toString
 * writes, to six decimals, because the conversion of each token stops at its comma.
 */
#include <QuenvarMaths/Vector.h>

#include <QuenvarMaths/IntVector.h>
#include <QuenvarMaths/TextNumbers.h>

namespace qvMaths
{
    Vector::Vector(const IntVector& other)
    : x(static_cast<float>(other.x))
    , y(static_cast<float>(other.y))
    , z(static_cast<float>(other.z))
    , w(static_cast<float>(other.w))
    {
    }

    Vector& Vector::operator=(const IntVector& other)
    {
        *this = Vector(other);
        return *this;
    }

    qvMemory::String Vector::toString() const
    {
        return TextNumbers::formatFour(x, y, z, w);
    }

    void Vector::fromString(const qvMemory::StringView& text)
    {
        // Entries for which readFloats finds no token keep these zeros.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        TextNumbers::readFloats(text, values, 4);
        *this = Vector(values[0], values[1], values[2], values[3]);
    }
}
