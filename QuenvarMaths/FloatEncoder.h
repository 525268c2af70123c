#pragma once

#include <QuenvarMaths/MathsApi.h>

#include <cstdint>

namespace qvMaths
{
    // Conversions between 32-bit floats and IEEE 754 binary16 half floats (1 sign bit, 5 exponent bits
    // biased by 15, 10 fraction bits): round to nearest even, half subnormals, infinities and NaN kept.
    class QV_MATHS_API FloatEncoder
    {
    public:
        static uint16_t floatToHalf(float value);
        static float halfToFloat(uint16_t half);
    };
}
