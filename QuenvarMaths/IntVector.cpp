#include <QuenvarMaths/IntVector.h>

#include <QuenvarMaths/TextNumbers.h>
#include <QuenvarMaths/Vector.h>

namespace qvMaths
{
    IntVector::IntVector(const Vector& other)
    : x(static_cast<int>(other.x))
    , y(static_cast<int>(other.y))
    , z(static_cast<int>(other.z))
    , w(static_cast<int>(other.w))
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
