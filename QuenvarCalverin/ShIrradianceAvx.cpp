#include <QuenvarCalverin/ShIrradianceAvx.h>

#if defined(QV_SH_IRRADIANCE_AVX)

#include <cstdint>
#include <immintrin.h>

namespace qvCalverin::shIrradianceAvx
{
    namespace
    {
        // A texel's four channels in one register.
        struct AvxLanes
        {
            using Vector = __m256d;
            static Vector zero() { return _mm256_setzero_pd(); }
            static Vector add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
            static Vector sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
            static Vector mul(Vector a, const double* weight) { return _mm256_mul_pd(a, _mm256_loadu_pd(weight)); }
            static Vector load(const double* values) { return _mm256_loadu_pd(values); }
            static void store(Vector value, double* values) { _mm256_storeu_pd(values, value); }
        };

        struct FloatTexels
        {
            using Lanes = AvxLanes;
            size_t texelBytes() const { return 4 * sizeof(float); }
            __m256d load(const unsigned char* texel) const
            {
                return _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(texel)));
            }
            void store(unsigned char* texel, __m256d value) const
            {
                _mm_storeu_ps(reinterpret_cast<float*>(texel), _mm256_cvtpd_ps(value));
            }
        };

        // The processor's conversions: exact from half to float, round to nearest even back, the same bits
        // as the image library's conversions (the tests compare them).
        struct HalfTexels
        {
            using Lanes = AvxLanes;
            size_t texelBytes() const { return 4 * sizeof(uint16_t); }
            __m256d load(const unsigned char* texel) const
            {
                return _mm256_cvtps_pd(_mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texel))));
            }
            void store(unsigned char* texel, __m256d value) const
            {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(texel),
                                 _mm_cvtps_ph(_mm256_cvtpd_ps(value), _MM_FROUND_TO_NEAREST_INT));
            }
        };
    }

    void floatRowSums(const unsigned char* line, unsigned int width, FoldedWeights w, double (&sums)[3][WEIGHTS])
    {
        rowSums(FloatTexels{}, line, width, w, sums);
    }

    void halfRowSums(const unsigned char* line, unsigned int width, FoldedWeights w, double (&sums)[3][WEIGHTS])
    {
        rowSums(HalfTexels{}, line, width, w, sums);
    }

    void floatEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights w, const double (&factor)[WEIGHTS][4])
    {
        evaluateRow(FloatTexels{}, line, width, w, factor);
    }

    void halfEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights w, const double (&factor)[WEIGHTS][4])
    {
        evaluateRow(HalfTexels{}, line, width, w, factor);
    }
}

#endif
