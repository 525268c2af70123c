#include <QuenvarImages/jpeg/JpgInverseDct.h>

#include <immintrin.h>

// Clang (the fuzz targets' compiler) takes the target as a function attribute only.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

#include <QuenvarImages/jpeg/JpgInverseDctPass.h>

namespace qvImages
{
    namespace
    {
        struct V8
        {
            __m256 v;
        };
        inline V8 operator+(V8 a, V8 b) { return {_mm256_add_ps(a.v, b.v)}; }
        inline V8 operator-(V8 a, V8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
        inline V8 operator*(V8 a, V8 b) { return {_mm256_mul_ps(a.v, b.v)}; }

        struct ScaleAvx
        {
            V8 operator()(int index) const { return {_mm256_broadcast_ss(&passConstants[index])}; }
        };

        // The block stays in eight registers, one row (or, after a transpose, one column) each; nothing
        // is spilled to the stack, which MinGW does not align to 32 bytes.
        __attribute__((always_inline)) inline void transpose(V8* m)
        {
            const __m256 t0 = _mm256_unpacklo_ps(m[0].v, m[1].v), t1 = _mm256_unpackhi_ps(m[0].v, m[1].v);
            const __m256 t2 = _mm256_unpacklo_ps(m[2].v, m[3].v), t3 = _mm256_unpackhi_ps(m[2].v, m[3].v);
            const __m256 t4 = _mm256_unpacklo_ps(m[4].v, m[5].v), t5 = _mm256_unpackhi_ps(m[4].v, m[5].v);
            const __m256 t6 = _mm256_unpacklo_ps(m[6].v, m[7].v), t7 = _mm256_unpackhi_ps(m[6].v, m[7].v);
            const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
            const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
            const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
            const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
            m[0].v = _mm256_permute2f128_ps(s0, s4, 0x20);
            m[1].v = _mm256_permute2f128_ps(s1, s5, 0x20);
            m[2].v = _mm256_permute2f128_ps(s2, s6, 0x20);
            m[3].v = _mm256_permute2f128_ps(s3, s7, 0x20);
            m[4].v = _mm256_permute2f128_ps(s0, s4, 0x31);
            m[5].v = _mm256_permute2f128_ps(s1, s5, 0x31);
            m[6].v = _mm256_permute2f128_ps(s2, s6, 0x31);
            m[7].v = _mm256_permute2f128_ps(s3, s7, 0x31);
        }

        // Vector k holds element k of eight rows or columns at once.
        __attribute__((always_inline)) inline void passAvx(V8* m)
        {
            V8 out[8];
            pass(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], out, ScaleAvx());
            for (int k = 0; k < 8; ++k)
                m[k] = out[k];
        }
    }

    namespace
    {
        __attribute__((always_inline)) inline void transformRows(V8* m, unsigned char* samples, unsigned int rowStride)
        {
            transpose(m);
            passAvx(m);
            transpose(m);
            passAvx(m);

            const __m256 bias = _mm256_set1_ps(128.5f);
            const __m256 low = _mm256_setzero_ps();
            const __m256 high = _mm256_set1_ps(255.0f);
            for (int r = 0; r < 8; ++r)
            {
                const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(m[r].v, bias), low), high);
                const __m256i words = _mm256_cvttps_epi32(v);
                const __m128i packed =
                    _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extractf128_si256(words, 1));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + r * rowStride), _mm_packus_epi16(packed, packed));
            }
        }
    }

    void JpgInverseDct::transformAvx(const float* in, unsigned char* samples, unsigned int rowStride)
    {
        V8 m[8];
        for (int r = 0; r < 8; ++r)
            m[r].v = _mm256_loadu_ps(in + 8 * r);
        transformRows(m, samples, rowStride);
    }

    void JpgInverseDct::transformQuantisedAvx(short* coefficients, const float* quantisers, unsigned char* samples,
                                              unsigned int rowStride)
    {
        // AVX without AVX2 has no 256-bit integer widening: each half row is widened on 128 bits.
        V8 m[8];
        for (int r = 0; r < 8; ++r)
        {
            __m128i* const source = reinterpret_cast<__m128i*>(coefficients + 8 * r);
            const __m128i row = _mm_loadu_si128(source);
            _mm_storeu_si128(source, _mm_setzero_si128());
            const __m128 low = _mm_cvtepi32_ps(_mm_cvtepi16_epi32(row));
            const __m128 high = _mm_cvtepi32_ps(_mm_cvtepi16_epi32(_mm_srli_si128(row, 8)));
            m[r].v = _mm256_mul_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1),
                                   _mm256_loadu_ps(quantisers + 8 * r));
        }
        transformRows(m, samples, rowStride);
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
