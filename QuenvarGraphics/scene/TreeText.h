#pragma once

#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // "x, y, z" as a standard stream writes floats by default (general notation, 6 significant digits).
    qvMemory::String formatVec3(const qvMaths::Vector& v);
}
