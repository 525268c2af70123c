#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

// Four floats worked on lane by lane with exactly the IEEE operations of the scalar code (true square roots and
// divisions, no estimates, no fused multiply-add), so that the attribute kernels may take four triangles or
// vertices at a time and still give the bits they give one at a time. SSE2 is part of every x86-64 processor.
namespace qvGraphics::MeshAttributeKernels
{
    struct Float4
    {
        __m128 v;

        Float4() = default;
        explicit Float4(__m128 lanes) : v(lanes) {}
        // A constant in every lane, so that the kernels' formulas read the same for float and Float4.
        Float4(float value) : v(_mm_set1_ps(value)) {}
    };

    // All bits set in the lanes where a comparison held.
    struct Mask4
    {
        __m128 v;
    };

    inline Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v, b.v)); }
    inline Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v, b.v)); }
    inline Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v, b.v)); }
    inline Float4 operator/(Float4 a, Float4 b) { return Float4(_mm_div_ps(a.v, b.v)); }
    inline Mask4 operator>(Float4 a, Float4 b) { return Mask4{_mm_cmpgt_ps(a.v, b.v)}; }
    inline Float4 squareRoot(Float4 a) { return Float4(_mm_sqrt_ps(a.v)); }
    inline Float4 absolute(Float4 a) { return Float4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
    inline Float4 select(Mask4 mask, Float4 whenSet, Float4 otherwise)
    {
        return Float4(_mm_or_ps(_mm_and_ps(mask.v, whenSet.v), _mm_andnot_ps(mask.v, otherwise.v)));
    }

    // The scalar counterparts the same formulas use.
    inline float squareRoot(float a) { return std::sqrt(a); }
    inline float absolute(float a) { return std::fabs(a); }
    inline float select(bool mask, float whenSet, float otherwise) { return mask ? whenSet : otherwise; }

    // The first two floats at `at` in the low lanes; the high lanes are 0.
    inline __m128 loadTwo(const unsigned char* at)
    {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
    }

    inline __m128 loadOne(const unsigned char* at)
    {
        float value;
        std::memcpy(&value, at, 4);
        return _mm_set_ss(value);
    }

    // Three floats at `at` and 0; no byte after them is read.
    inline __m128 loadThree(const unsigned char* at) { return _mm_movelh_ps(loadTwo(at), loadOne(at + 8)); }

    // Three floats at `at` and the four bytes after them, which must be readable.
    inline __m128 loadThreeWide(const unsigned char* at) { return _mm_loadu_ps(reinterpret_cast<const float*>(at)); }

    inline void storeTwo(unsigned char* at, __m128 lanes)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_castps_si128(lanes));
    }

    inline void storeOne(unsigned char* at, __m128 lanes)
    {
        const float value = _mm_cvtss_f32(lanes);
        std::memcpy(at, &value, 4);
    }

    // Lane `lane` of `lanes` in lane 0.
    template <int lane>
    inline __m128 laneToFront(__m128 lanes)
    {
        return _mm_shuffle_ps(lanes, lanes, _MM_SHUFFLE(lane, lane, lane, lane));
    }
}
