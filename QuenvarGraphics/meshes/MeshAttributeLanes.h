#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#if defined(__GNUC__)
#define QV_LANES_INLINE inline __attribute__((always_inline))
#else
#define QV_LANES_INLINE inline
#endif

// Four floats worked on lane by lane with exactly the IEEE operations of the scalar code (true square roots and
// divisions, no estimates, no fused multiply-add), so that the attribute kernels may take four triangles or
// vertices at a time and still give the bits they give one at a time. SSE2 is part of every x86-64 processor.
namespace qvGraphics::MeshAttributeKernels
{
    // A register of float lanes and its operations, given by Ops (SSE2 here; AVX in the eight-lane unit): the
    // kernels' formulas read the same for float and for any width. The operations are hidden friends, found
    // through the lanes alone, so that a float constant converts where a lane value is expected; every one is
    // inlined, so the eight-lane unit emits none for the other files to share.
    template <class Ops>
    struct LaneMask
    {
        typename Ops::Register v;
    };

    template <class Ops>
    struct Lanes
    {
        using Register = typename Ops::Register;
        Register v;

        Lanes() = default;
        explicit Lanes(Register lanes) : v(lanes) {}
        // A constant in every lane.
        Lanes(float value) : v(Ops::broadcast(value)) {}

        QV_LANES_INLINE friend Lanes operator+(Lanes a, Lanes b) { return Lanes(Ops::add(a.v, b.v)); }
        QV_LANES_INLINE friend Lanes operator-(Lanes a, Lanes b) { return Lanes(Ops::subtract(a.v, b.v)); }
        QV_LANES_INLINE friend Lanes operator*(Lanes a, Lanes b) { return Lanes(Ops::multiply(a.v, b.v)); }
        QV_LANES_INLINE friend Lanes operator/(Lanes a, Lanes b) { return Lanes(Ops::divide(a.v, b.v)); }
        // All bits set in the lanes where the comparison held.
        QV_LANES_INLINE friend LaneMask<Ops> operator>(Lanes a, Lanes b) { return {Ops::greater(a.v, b.v)}; }
        QV_LANES_INLINE friend Lanes squareRoot(Lanes a) { return Lanes(Ops::squareRoot(a.v)); }
        QV_LANES_INLINE friend Lanes absolute(Lanes a) { return Lanes(Ops::andNot(Ops::broadcast(-0.0f), a.v)); }
        QV_LANES_INLINE friend Lanes select(LaneMask<Ops> mask, Lanes whenSet, Lanes otherwise)
        {
            return Lanes(Ops::bitOr(Ops::bitAnd(mask.v, whenSet.v), Ops::andNot(mask.v, otherwise.v)));
        }
    };

    struct SseLanes
    {
        using Register = __m128;
        QV_LANES_INLINE static __m128 broadcast(float value) { return _mm_set1_ps(value); }
        QV_LANES_INLINE static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
        QV_LANES_INLINE static __m128 subtract(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
        QV_LANES_INLINE static __m128 multiply(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
        QV_LANES_INLINE static __m128 divide(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
        QV_LANES_INLINE static __m128 greater(__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); }
        QV_LANES_INLINE static __m128 squareRoot(__m128 a) { return _mm_sqrt_ps(a); }
        QV_LANES_INLINE static __m128 bitAnd(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
        QV_LANES_INLINE static __m128 bitOr(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
        // ~a & b.
        QV_LANES_INLINE static __m128 andNot(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
        // Moves of lanes, within each four of them.
        QV_LANES_INLINE static __m128 unpackLow(__m128 a, __m128 b) { return _mm_unpacklo_ps(a, b); }
        QV_LANES_INLINE static __m128 unpackHigh(__m128 a, __m128 b) { return _mm_unpackhi_ps(a, b); }
        template <int control>
        QV_LANES_INLINE static __m128 shuffle(__m128 a, __m128 b)
        {
            return _mm_shuffle_ps(a, b, control);
        }
    };

    using Float4 = Lanes<SseLanes>;
    using Mask4 = LaneMask<SseLanes>;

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
