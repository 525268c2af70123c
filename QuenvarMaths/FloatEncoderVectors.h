#pragma once

// FloatEncoder::floatToHalf four lanes at a time, inline, for loops that write many half floats: the call per
// element costs more than the conversion. SSE2 only, which every x86-64 processor has. The bits are the same
// as the scalar conversion's for every float (the tests compare them).

#include <emmintrin.h>

namespace qvMaths
{
    // The halves of four floats, each in the low 16 bits of its 32-bit lane and sign-extended from there, so
    // that _mm_packs_epi32 packs them into 16-bit lanes unchanged.
    inline __m128i floatsToHalves(__m128 values)
    {
        const __m128i bits = _mm_castps_si128(values);
        const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
        const __m128i sign = _mm_srai_epi32(_mm_andnot_si128(magnitude, bits), 16);
        const __m128i kept = _mm_srli_epi32(magnitude, 13);

        // Normal halves: rebias the exponent, then add just under half a unit plus the lowest kept bit, so
        // that the truncation rounds to nearest even; a carry into the exponent is the right result.
        const __m128i odd = _mm_and_si128(kept, _mm_set1_epi32(1));
        const __m128i normal = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(magnitude, _mm_set1_epi32(0x0FFF - (112 << 23))), odd), 13);

        // Half subnormals: adding 0.5 leaves the magnitude in units of 2^-24 in the low bits of the sum, rounded
        // to nearest even by the addition itself (the sum is a normal float, so flushing subnormals to zero
        // changes nothing: a float subnormal gives a zero half either way).
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128i subnormal =
            _mm_sub_epi32(_mm_castps_si128(_mm_add_ps(_mm_castsi128_ps(magnitude), half)), _mm_castps_si128(half));

        // Infinities stay infinities; a NaN stays a quiet NaN with the top of its payload.
        const __m128i isNan = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x7F800000));
        const __m128i payload = _mm_or_si128(_mm_and_si128(kept, _mm_set1_epi32(0x03FF)), _mm_set1_epi32(0x0200));
        const __m128i special = _mm_or_si128(_mm_set1_epi32(0x7C00), _mm_and_si128(isNan, payload));

        // From 65536 on only an infinity; from 2^-14 on a normal half.
        const __m128i isOverflow = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(((127 + 16) << 23) - 1));
        const __m128i isNormal = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(((127 - 14) << 23) - 1));
        const __m128i finite = _mm_or_si128(_mm_and_si128(isNormal, normal), _mm_andnot_si128(isNormal, subnormal));
        const __m128i result = _mm_or_si128(_mm_and_si128(isOverflow, special), _mm_andnot_si128(isOverflow, finite));
        return _mm_or_si128(result, sign);
    }
}
