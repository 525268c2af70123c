#pragma once

// Four floats in an SSE register with the operators of float, so that one templated pass of a transform
// serves the scalar and the vector forms with the same operations in the same order (and so the same
// results), and the transposition of an 8x8 block held as 16 such vectors.

#include <emmintrin.h>

namespace qvImages
{
    namespace
    {
        struct Float4
        {
            __m128 v;
        };
        inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
        inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
        inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }

        inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

        // Transposes the 8x8 block held as 16 vectors, vectors 2r and 2r + 1 being the halves of row r.
        inline void transpose8(Float4* m)
        {
            Float4 a0 = m[0], a1 = m[2], a2 = m[4], a3 = m[6];
            Float4 b0 = m[1], b1 = m[3], b2 = m[5], b3 = m[7];
            Float4 c0 = m[8], c1 = m[10], c2 = m[12], c3 = m[14];
            Float4 d0 = m[9], d1 = m[11], d2 = m[13], d3 = m[15];
            transpose4(a0, a1, a2, a3);
            transpose4(b0, b1, b2, b3);
            transpose4(c0, c1, c2, c3);
            transpose4(d0, d1, d2, d3);
            m[0] = a0, m[2] = a1, m[4] = a2, m[6] = a3;
            m[1] = c0, m[3] = c1, m[5] = c2, m[7] = c3;
            m[8] = b0, m[10] = b1, m[12] = b2, m[14] = b3;
            m[9] = d0, m[11] = d1, m[13] = d2, m[15] = d3;
        }
    }
}
