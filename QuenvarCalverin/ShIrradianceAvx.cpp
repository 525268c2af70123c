/*
 * Plugs AVX registers into the row templates rowSums and evaluateRow. A format type turns texel
 * bytes into float lanes and back, AvxTexels arranges those lanes for pairs, reversed pairs and
 * single texels, and AvxLanes supplies the arithmetic. The exported functions only choose the
 * format, so the loops exist once for both texel types. No state is kept between calls; sums and
 * results live in the caller's arrays. Without QV_SH_IRRADIANCE_AVX nothing after the include is
 * compiled.
 */
#include <QuenvarCalverin/ShIrradianceAvx.h>

#if defined(QV_SH_IRRADIANCE_AVX)

#include <cstdint>
#include <immintrin.h>

namespace qvCalverin::shIrradianceAvx
{
    namespace
    {
        // Two texels' four channels in one register, the first in the lower half.
        struct AvxLanes
        {
            using Scalar = float;
            static constexpr unsigned int COLUMNS = 2;
            using Vector = __m256;
            static Vector zero() { return _mm256_setzero_ps(); }
            static Vector add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
            static Vector sub(Vector a, Vector b) { return _mm256_sub_ps(a, b); }
            // Reads eight consecutive floats, the first four for the first texel's channels and
            // the next four for the second's, so eight must be readable at weight. No alignment is
            // needed.
            static Vector mul(Vector a, const float* weight) { return _mm256_mul_ps(a, _mm256_loadu_ps(weight)); }
            // Mask 0x0F takes lanes 0 to 3 from updated and lanes 4 to 7 from old, so a step on a
            // single texel leaves the second texel's half as it was.
            static Vector keepFirst(Vector updated, Vector old) { return _mm256_blend_ps(old, updated, 0x0F); }
            // Narrows the four doubles to float, which rounds them, and puts the same four in both
            // halves. The cast leaves the upper half undefined until the insert fills it.
            static Vector broadcast(const double (&values)[4])
            {
                const __m128 singles = _mm256_cvtpd_ps(_mm256_loadu_pd(values));
                return _mm256_insertf128_ps(_mm256_castps128_ps256(singles), singles, 1);
            }
            // Adds the two halves channel by channel, widening to double first so that this last
            // addition is not rounded to float. Lanes 1 to 8 give 6, 8, 10, 12. The array is
            // overwritten, not added to.
            static void total(Vector value, double (&values)[4])
            {
                _mm256_storeu_pd(values, _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)),
                                                       _mm256_cvtps_pd(_mm256_extractf128_ps(value, 1))));
            }
            // Exchanges the two texels and keeps the channel order inside each: lanes 0 to 7
            // become 4, 5, 6, 7, 0, 1, 2, 3.
            static Vector swapped(Vector value) { return _mm256_permute2f128_ps(value, value, 1); }
            // The upper half is set to zero rather than left undefined by a cast, so it adds
            // nothing to a sum over both halves.
            static Vector onlyFirst(__m128 value) { return _mm256_insertf128_ps(_mm256_setzero_ps(), value, 0); }
        };

        // Two texels at a time, from what Format reads and writes of a pair and of one texel.
        template <class Format>
        struct AvxTexels
        {
            using Lanes = AvxLanes;
            // The distance between neighbouring texels in bytes: 16 for float, 8 for half.
            size_t texelBytes() const { return Format::TEXEL_BYTES; }
            __m256 load(const unsigned char* texel) const { return Format::loadPair(texel); }
            // The pointer still names the texel at the lower address; the one after it lands in
            // the first half. This lets a pair be read in mirrored order.
            __m256 loadReversed(const unsigned char* texel) const { return AvxLanes::swapped(Format::loadPair(texel)); }
            __m256 loadOne(const unsigned char* texel) const { return AvxLanes::onlyFirst(Format::loadTexel(texel)); }
            void store(unsigned char* texel, __m256 value) const { Format::storePair(texel, value); }
            // Undoes the exchange of loadReversed, so the first half goes to the higher address.
            void storeReversed(unsigned char* texel, __m256 value) const
            {
                Format::storePair(texel, AvxLanes::swapped(value));
            }
            // Writes the lower half alone, leaving the bytes after this texel untouched.
            void storeOne(unsigned char* texel, __m256 value) const
            {
                Format::storeTexel(texel, _mm256_castps256_ps128(value));
            }
        };

        struct FloatFormat
        {
            static constexpr size_t TEXEL_BYTES = 4 * sizeof(float);
            // The unaligned load matters: a byte pointer into a row carries no promise of 32-byte
            // alignment.
            static __m256 loadPair(const unsigned char* texel)
            {
                return _mm256_loadu_ps(reinterpret_cast<const float*>(texel));
            }
            static __m128 loadTexel(const unsigned char* texel)
            {
                return _mm_loadu_ps(reinterpret_cast<const float*>(texel));
            }
            static void storePair(unsigned char* texel, __m256 value)
            {
                _mm256_storeu_ps(reinterpret_cast<float*>(texel), value);
            }
            static void storeTexel(unsigned char* texel, __m128 value)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(texel), value);
            }
        };

        // The processor's conversions: exact from half to float, round to nearest even back, the same bits
        // as the image library's conversions (the tests compare them).
        struct HalfFormat
        {
            static constexpr size_t TEXEL_BYTES = 4 * sizeof(uint16_t);
            static __m256 loadPair(const unsigned char* texel)
            {
                return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texel)));
            }
            // Loads just the 8 bytes of one texel; a full 16-byte load would run past the end of
            // the row at its last texel.
            static __m128 loadTexel(const unsigned char* texel)
            {
                return _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texel)));
            }
            // The rounding mode is given in the instruction, so the result does not depend on the
            // rounding mode set for the calling thread.
            static void storePair(unsigned char* texel, __m256 value)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(texel), _mm256_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT));
            }
            static void storeTexel(unsigned char* texel, __m128 value)
            {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(texel), _mm_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT));
            }
        };

        using FloatTexels = AvxTexels<FloatFormat>;
        using HalfTexels = AvxTexels<HalfFormat>;
    }

    // The format types sit in an unnamed namespace, so the templates instantiated over them stay
    // private to this translation unit, and their AVX code cannot be merged with another unit's.
    void floatRowSums(const unsigned char* line, unsigned int width, FoldedWeights<float> w, double (&sums)[WEIGHTS][4],
                     const unsigned char* next)
    {
        rowSums(FloatTexels{}, line, width, w, sums, next);
    }

    void halfRowSums(const unsigned char* line, unsigned int width, FoldedWeights<float> w, double (&sums)[WEIGHTS][4],
                     const unsigned char* next)
    {
        rowSums(HalfTexels{}, line, width, w, sums, next);
    }

    // The row is passed as writable bytes because results are stored through the format's store
    // functions, in the same texel layout as the loads.
    void floatEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights<float> w,
                          const double (&factor)[WEIGHTS][4], const unsigned char* next)
    {
        evaluateRow(FloatTexels{}, line, width, w, factor, next);
    }

    void halfEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights<float> w,
                         const double (&factor)[WEIGHTS][4], const unsigned char* next)
    {
        evaluateRow(HalfTexels{}, line, width, w, factor, next);
    }
}

#endif
