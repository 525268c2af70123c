#include <QuenvarMaths/FloatEncoder.h>

#include <cstring>

namespace qvMaths
{
    namespace
    {
        uint32_t bitsOf(float value)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return bits;
        }

        float floatOf(uint32_t bits)
        {
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }

        constexpr uint32_t FLOAT_INFINITY = 0x7F800000u;
        // 65536: from here on (after rounding, from 65520 on) a half can only hold an infinity.
        constexpr uint32_t HALF_OVERFLOW = (127u + 16u) << 23;
        // 2^-14, the smallest normal half; below it the result is a half subnormal or zero.
        constexpr uint32_t HALF_NORMAL_MIN = (127u - 14u) << 23;
        // 2^-25 and below round to zero (2^-25 itself is the tie, which goes to the even zero).
        constexpr uint32_t HALF_SUBNORMAL_MIN = (127u - 25u) << 23;
    }

    // Every case is computed and the right one picked by selection, so that the compiler can keep this free
    // of jumps: it runs once per channel of every half-float pixel.
    uint16_t FloatEncoder::floatToHalf(float value)
    {
        const uint32_t bits = bitsOf(value);
        const uint32_t sign = (bits >> 16) & 0x8000u;
        const uint32_t magnitude = bits & 0x7FFFFFFFu;

        // Normal halves: rebias the exponent, then add just under half a unit plus the lowest kept bit, so
        // that the truncation rounds to nearest even. A carry into the exponent is the right result,
        // including the step from 65504 to infinity.
        const uint32_t normal =
            (magnitude - (112u << 23) + 0x0FFFu + ((magnitude >> 13) & 1u)) >> 13;

        // Half subnormals: the significand with its implicit bit, shifted to units of 2^-24, rounded to
        // nearest even on the bits shifted out. The shift is clamped so that it stays defined for inputs
        // that do not take this case.
        const uint32_t exponent = magnitude >> 23;
        uint32_t shift = 126u - exponent;
        shift = shift < 14u ? 14u : (shift > 24u ? 24u : shift);
        const uint32_t significand = (magnitude & 0x007FFFFFu) | 0x00800000u;
        const uint32_t truncated = significand >> shift;
        const uint32_t rest = significand & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1u);
        const uint32_t roundUp = (rest > halfway) | ((rest == halfway) & truncated);
        const uint32_t subnormal = magnitude < HALF_SUBNORMAL_MIN ? 0u : truncated + roundUp;

        // Infinities stay infinities; a NaN stays a quiet NaN with the top of its payload.
        const uint32_t special =
            magnitude > FLOAT_INFINITY ? 0x7E00u | ((magnitude >> 13) & 0x03FFu) : 0x7C00u;

        const uint32_t result = magnitude >= HALF_OVERFLOW ? special
                              : magnitude >= HALF_NORMAL_MIN ? normal
                                                             : subnormal;
        return static_cast<uint16_t>(sign | result);
    }

    float FloatEncoder::halfToFloat(uint16_t half)
    {
        const uint32_t sign = (static_cast<uint32_t>(half) & 0x8000u) << 16;
        const uint32_t exponent = (half >> 10) & 0x1Fu;
        const uint32_t fraction = half & 0x03FFu;

        const uint32_t normal = ((exponent + 112u) << 23) | (fraction << 13);
        const uint32_t special = FLOAT_INFINITY | (fraction << 13);
        // A half subnormal is fraction · 2^-24: exact in float, and a normal float, so no flush-to-zero
        // setting can change it.
        const uint32_t subnormal = bitsOf(static_cast<float>(fraction) * 5.9604644775390625e-08f);

        const uint32_t magnitude = exponent == 0x1Fu ? special : exponent == 0u ? subnormal : normal;
        return floatOf(sign | magnitude);
    }
}
