#include <QuenvarImages/jpeg/JpgInverseDct.h>

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx")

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

        // The block lives in the caller's memory between the steps, read and written with unaligned
        // moves: MinGW does not realign the stack to 32 bytes, so nothing here may depend on it.
        void transposeAvx(float* m)
        {
            const __m256 r0 = _mm256_loadu_ps(m + 0), r1 = _mm256_loadu_ps(m + 8);
            const __m256 r2 = _mm256_loadu_ps(m + 16), r3 = _mm256_loadu_ps(m + 24);
            const __m256 r4 = _mm256_loadu_ps(m + 32), r5 = _mm256_loadu_ps(m + 40);
            const __m256 r6 = _mm256_loadu_ps(m + 48), r7 = _mm256_loadu_ps(m + 56);
            const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
            const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
            const __m256 t4 = _mm256_unpacklo_ps(r4, r5), t5 = _mm256_unpackhi_ps(r4, r5);
            const __m256 t6 = _mm256_unpacklo_ps(r6, r7), t7 = _mm256_unpackhi_ps(r6, r7);
            const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
            const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
            const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
            const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
            _mm256_storeu_ps(m + 0, _mm256_permute2f128_ps(s0, s4, 0x20));
            _mm256_storeu_ps(m + 8, _mm256_permute2f128_ps(s1, s5, 0x20));
            _mm256_storeu_ps(m + 16, _mm256_permute2f128_ps(s2, s6, 0x20));
            _mm256_storeu_ps(m + 24, _mm256_permute2f128_ps(s3, s7, 0x20));
            _mm256_storeu_ps(m + 32, _mm256_permute2f128_ps(s0, s4, 0x31));
            _mm256_storeu_ps(m + 40, _mm256_permute2f128_ps(s1, s5, 0x31));
            _mm256_storeu_ps(m + 48, _mm256_permute2f128_ps(s2, s6, 0x31));
            _mm256_storeu_ps(m + 56, _mm256_permute2f128_ps(s3, s7, 0x31));
        }

        // Vector k holds element k of eight rows or columns at once.
        void passAvx(float* m)
        {
            V8 out[8];
            pass(V8{_mm256_loadu_ps(m + 0)}, V8{_mm256_loadu_ps(m + 8)}, V8{_mm256_loadu_ps(m + 16)},
                 V8{_mm256_loadu_ps(m + 24)}, V8{_mm256_loadu_ps(m + 32)}, V8{_mm256_loadu_ps(m + 40)},
                 V8{_mm256_loadu_ps(m + 48)}, V8{_mm256_loadu_ps(m + 56)}, out, ScaleAvx());
            for (int k = 0; k < 8; ++k)
                _mm256_storeu_ps(m + 8 * k, out[k].v);
        }
    }

    void JpgInverseDct::transformAvx(const float* in, unsigned char* samples, unsigned int rowStride)
    {
        float block[64];
        for (int i = 0; i < 64; i += 8)
            _mm256_storeu_ps(block + i, _mm256_loadu_ps(in + i));
        transposeAvx(block);
        passAvx(block);
        transposeAvx(block);
        passAvx(block);

        const __m256 bias = _mm256_set1_ps(128.5f);
        const __m256 low = _mm256_setzero_ps();
        const __m256 high = _mm256_set1_ps(255.0f);
        for (int r = 0; r < 8; ++r)
        {
            const __m256 v =
                _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_loadu_ps(block + 8 * r), bias), low), high);
            const __m256i words = _mm256_cvttps_epi32(v);
            const __m128i packed =
                _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extractf128_si256(words, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + r * rowStride), _mm_packus_epi16(packed, packed));
        }
    }
}

#pragma GCC pop_options
