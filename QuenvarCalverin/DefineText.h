#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvCalverin
{
    // Values of the generated programs' defines, printed alike by every family.
    // A float with six decimals ("%f"): 0 gives "0.000000".
    qvMemory::String defineSixDecimals(float value);
    // An unsigned literal of the dialect: 32 gives "32u".
    qvMemory::String defineUnsigned(uint32_t value);
}
