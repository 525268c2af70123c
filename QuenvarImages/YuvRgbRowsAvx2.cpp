/*
 * Converts rows of pixels between RGB and YUV layouts with AVX2. The public methods at the end
 * turn the run-time pixel size into a template step and run a loop that loads 16 pixels, separates
 * the channels, applies the colour matrix and interleaves the result. The paths towards RGB meet
 * in emitRgb and those from RGB in yuvOfPixels, so a change to either reaches each layout on its
 * side. The loops share only constant shuffle tables, and each returns the pixel index from which
 * its caller has to continue.
 */
#include <QuenvarImages/YuvRgbRows.h>

#include <QuenvarImages/Avx2Target.h>

#include <immintrin.h>

QV_AVX2_BEGIN

// Sixteen pixels per step: bytes are gathered into one register per channel with byte shuffles, widened to
// two registers of eight floats, and the results narrowed back with saturation, which is the clamp of the
// plain rule (a truncated value at or below zero gives 0, at or above 255 gives 255). No fused multiply-add:
// each product is rounded on its own, as in the plain form.

namespace qvImages
{
    namespace
    {
        // Masks indexed by 16-byte register, channel and position in the shuffled result. An entry
        // below 16 picks that source byte; 0x80 has the top bit set, which makes the shuffle write
        // zero.
        struct ShuffleMasks
        {
            unsigned char bytes[4][4][16];
        };

        // Gathering channel c of 16 pixels `step` bytes apart from the 16-byte register r of the source.
        constexpr ShuffleMasks gatherMasks(unsigned int step)
        {
            ShuffleMasks masks{};
            for (unsigned int r = 0; r < 4; ++r)
                for (unsigned int c = 0; c < 4; ++c)
                    for (unsigned int i = 0; i < 16; ++i)
                    {
                        // Byte position within the group of 16 pixels. With step 3, channel 1 of
                        // pixel 5 is byte 16, so register 1 gets index 0 there and the other
                        // registers get 0x80.
                        const unsigned int source = step * i + c;
                        masks.bytes[r][c][i] = static_cast<unsigned char>(source / 16 == r ? source % 16 : 0x80);
                    }
            return masks;
        }

        // Scattering channel c of 16 pixels into the 16-byte register o of a target of `step`-byte pixels.
        constexpr ShuffleMasks scatterMasks(unsigned int step)
        {
            ShuffleMasks masks{};
            for (unsigned int o = 0; o < 4; ++o)
                for (unsigned int c = 0; c < 4; ++c)
                    for (unsigned int k = 0; k < 16; ++k)
                    {
                        // The inverse of the gathering: with step 3, target byte 16 has remainder
                        // 1 and quotient 5, so it takes channel 1 of pixel 5 and is zero in the
                        // masks of the other channels.
                        const unsigned int target = 16 * o + k;
                        masks.bytes[o][c][k] = static_cast<unsigned char>(target % step == c ? target / step : 0x80);
                    }
            return masks;
        }

        // The step-3 tables have the same shape as the step-4 ones, but gather and scatter do not
        // read their fourth register or channel.
        constexpr ShuffleMasks kGather3 = gatherMasks(3);
        constexpr ShuffleMasks kGather4 = gatherMasks(4);
        constexpr ShuffleMasks kScatter3 = scatterMasks(3);
        constexpr ShuffleMasks kScatter4 = scatterMasks(4);

        // The load is unaligned because a struct of unsigned char has no 16-byte alignment
        // guarantee.
        inline __m128i mask(const ShuffleMasks& masks, unsigned int a, unsigned int b)
        {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.bytes[a][b]));
        }

        // Channels 0..2 of 16 pixels of `Step` bytes.
        template <unsigned int Step>
        inline void gather(const unsigned char* pixels, __m128i* channels)
        {
            const ShuffleMasks& masks = Step == 3 ? kGather3 : kGather4;
            // Step registers hold exactly 16 pixels (48 or 64 bytes), so the loads stay within the
            // group.
            __m128i source[Step];
            for (unsigned int r = 0; r < Step; ++r)
                source[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * r));
            for (unsigned int c = 0; c < 3; ++c)
            {
                // For each output position one register supplies the byte and the others give
                // zero, so OR joins the parts without mixing them.
                __m128i value = _mm_shuffle_epi8(source[0], mask(masks, 0, c));
                for (unsigned int r = 1; r < Step; ++r)
                    value = _mm_or_si128(value, _mm_shuffle_epi8(source[r], mask(masks, r, c)));
                channels[c] = value;
            }
        }

        // Channels 0..Step-1 of 16 pixels into Step-byte pixels.
        template <unsigned int Step>
        inline void scatter(const __m128i* channels, unsigned char* pixels)
        {
            // Step entries of channels are read, so for 4-byte pixels the caller must fill the
            // fourth one too.
            const ShuffleMasks& masks = Step == 3 ? kScatter3 : kScatter4;
            for (unsigned int o = 0; o < Step; ++o)
            {
                __m128i value = _mm_shuffle_epi8(channels[0], mask(masks, o, 0));
                for (unsigned int c = 1; c < Step; ++c)
                    value = _mm_or_si128(value, _mm_shuffle_epi8(channels[c], mask(masks, o, c)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * o), value);
            }
        }

        // Pixels 0 to 7. Zero extension keeps bytes from 128 up positive, and every byte value is
        // exact as a float.
        inline __m256 lowFloats(__m128i bytes) { return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)); }
        // Pixels 8 to 15, moved down first because the widening reads only the low eight bytes.
        inline __m256 highFloats(__m128i bytes) { return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))); }

        // Truncated values of 16 pixels, saturated to bytes.
        inline __m128i narrow(__m256 low, __m256 high)
        {
            // The pack works within each 128-bit half and leaves the order low 0-3, high 0-3, low
            // 4-7, high 4-7. 0xD8 picks the quarters 0, 2, 1, 3, which restores pixel order.
            const __m256i words = _mm256_permute4x64_epi64(
                _mm256_packs_epi32(_mm256_cvttps_epi32(low), _mm256_cvttps_epi32(high)), 0xD8);
            // Signed words become unsigned bytes: 240 stays, 300 becomes 255 and -12 becomes 0.
            return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        }

        inline __m256 constant(float value) { return _mm256_set1_ps(value); }

        // ColourMatrices::yuvToRgb on eight lanes.
        inline void rgbOf(__m256 y, __m256 u, __m256 v, __m256* rgb)
        {
            // Added last so that the truncation in narrow rounds to the nearest value. Y 100, U
            // 128, V 228 gives dv = 100 and sums of about 240.7, 29.09 and 100.5, hence R 240, G
            // 29, B 100.
            const __m256 half = constant(0.5f);
            const __m256 du = _mm256_sub_ps(u, constant(128.0f));
            const __m256 dv = _mm256_sub_ps(v, constant(128.0f));
            // The nesting fixes the order of evaluation. Float addition is not associative, so
            // regrouping the terms could change a last bit, and with it a byte, and the two forms
            // would differ.
            rgb[0] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(constant(1.402f), dv), y), half);
            rgb[1] = _mm256_add_ps(
                _mm256_sub_ps(_mm256_sub_ps(y, _mm256_mul_ps(constant(0.34414f), du)), _mm256_mul_ps(constant(0.71414f), dv)),
                half);
            rgb[2] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(constant(1.772f), du), y), half);
        }

        // ColourMatrices::rgbToYuv on eight lanes.
        inline void yuvOf(__m256 r, __m256 g, __m256 b, __m256* yuv)
        {
            const __m256 half = constant(0.5f);
            const __m256 middle = constant(128.0f);
            // The weights add up to 1, so grey keeps its level: R = G = B = 200 gives about 200.5,
            // stored as 200.
            yuv[0] = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(constant(0.299f), r), _mm256_mul_ps(constant(0.587f), g)),
                              _mm256_mul_ps(constant(0.114f), b)),
                half);
            // The weights nearly cancel, so grey lands on the middle: 200 in all channels gives
            // about -0.2 + 128 + 0.5 = 128.3, stored as 128.
            yuv[1] = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(constant(-0.169f), r),
                                                          _mm256_mul_ps(constant(0.331f), g)),
                                            _mm256_mul_ps(constant(0.499f), b)),
                              middle),
                half);
            // Pure red reaches about 127.245 + 128 + 0.5 = 255.745, which still truncates to 255
            // without needing the clamp.
            yuv[2] = _mm256_add_ps(
                _mm256_add_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(constant(0.499f), r),
                                                          _mm256_mul_ps(constant(0.418f), g)),
                                            _mm256_mul_ps(constant(0.0813f), b)),
                              middle),
                half);
        }

        // 16 pixels of Y, U, V bytes to RGB bytes at out.
        template <unsigned int Step>
        inline void emitRgb(__m128i y, __m128i u, __m128i v, bool bgr, unsigned char* out)
        {
            // A register holds eight floats, so the two halves of the group pass through the
            // matrix separately and meet again in narrow.
            __m256 low[3], high[3];
            rgbOf(lowFloats(y), lowFloats(u), lowFloats(v), low);
            rgbOf(highFloats(y), highFloats(u), highFloats(v), high);
            __m128i channels[4];
            // rgbOf returns red first; bgr only exchanges the slots of red and blue, while green
            // stays in the middle.
            channels[bgr ? 2 : 0] = narrow(low[0], high[0]);
            channels[1] = narrow(low[1], high[1]);
            channels[bgr ? 0 : 2] = narrow(low[2], high[2]);
            // Read by scatter<4> only.
            channels[3] = _mm_set1_epi8(static_cast<char>(0xFF));
            scatter<Step>(channels, out);
        }

        inline void emitRgb(__m128i y, __m128i u, __m128i v, const YuvRgbRows::RgbTarget& target, unsigned int x)
        {
            // x is widened before the multiplication so that the byte offset cannot wrap in 32
            // bits.
            unsigned char* out = target.pixels + static_cast<size_t>(x) * target.pixelBytes;
            // Any size other than 3 takes the 4-byte path and stores 64 bytes per group.
            if (target.pixelBytes == 3)
                emitRgb<3>(y, u, v, target.bgr, out);
            else
                emitRgb<4>(y, u, v, target.bgr, out);
        }

        template <unsigned int Step>
        unsigned int packedRows(const unsigned char* yuv, unsigned int count, const YuvRgbRows::RgbTarget& target)
        {
            unsigned int x = 0;
            // The strict comparison leaves 1 to 16 pixels of a non-empty row: count 40 returns 32,
            // 17 returns 16, and 16 or fewer return 0 with nothing written.
            for (; x + 16 < count; x += 16)
            {
                __m128i channels[3];
                gather<Step>(yuv + static_cast<size_t>(x) * Step, channels);
                emitRgb(channels[0], channels[1], channels[2], target, x);
            }
            return x;
        }

        // Y, U and V bytes of 16 RGB pixels of `Step` bytes.
        template <unsigned int Step>
        inline void yuvOfPixels(const unsigned char* rgb, bool bgr, __m128i* yuv)
        {
            __m128i channels[3];
            gather<Step>(rgb, channels);
            // Undoes the source's channel order, so yuvOf gets red, green and blue in fixed
            // places.
            const __m128i r = channels[bgr ? 2 : 0], g = channels[1], b = channels[bgr ? 0 : 2];
            __m256 low[3], high[3];
            yuvOf(lowFloats(r), lowFloats(g), lowFloats(b), low);
            yuvOf(highFloats(r), highFloats(g), highFloats(b), high);
            for (unsigned int c = 0; c < 3; ++c)
                yuv[c] = narrow(low[c], high[c]);
        }

        template <unsigned int Step, unsigned int YuvStep>
        unsigned int rgbRows(const unsigned char* rgb, bool bgr, unsigned int count, unsigned char* yuv)
        {
            unsigned int x = 0;
            for (; x + 16 < count; x += 16)
            {
                __m128i out[4];
                yuvOfPixels<Step>(rgb + static_cast<size_t>(x) * Step, bgr, out);
                // scatter<4> writes this as the fourth byte; without it, that call would read an
                // uninitialised register.
                out[3] = _mm_setzero_si128();
                scatter<YuvStep>(out, yuv + static_cast<size_t>(x) * YuvStep);
            }
            return x;
        }

        // (a + b + c + d + 2) >> 2 of the eight horizontal pairs of two rows of 16 bytes, as 16-bit lanes.
        inline __m128i quarterOfPairs(__m128i top, __m128i bottom)
        {
            // Multiplying by one makes maddubs add neighbouring bytes. The data must be the first
            // operand, which is taken as unsigned; a pair then sums to at most 510, far from
            // saturation.
            const __m128i ones = _mm_set1_epi8(1);
            const __m128i sums = _mm_add_epi16(_mm_maddubs_epi16(top, ones), _mm_maddubs_epi16(bottom, ones));
            // The four bytes plus 2 reach at most 1022, so the lanes cannot overflow. 10, 11, 12
            // and 13 give (46 + 2) >> 2 = 12.
            return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2);
        }

        template <unsigned int Step>
        unsigned int yuv420Rows(const unsigned char* top, const unsigned char* bottom, bool bgr, unsigned int count,
                                const YuvRgbRows::Yuv420Target& target)
        {
            unsigned int x = 0;
            for (; x + 16 < count; x += 16)
            {
                __m128i above[3], below[3];
                yuvOfPixels<Step>(top + static_cast<size_t>(x) * Step, bgr, above);
                yuvOfPixels<Step>(bottom + static_cast<size_t>(x) * Step, bgr, below);
                // When one row is passed as both top and bottom, these two stores write the same
                // luma bytes.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target.lumaTop + x), above[0]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target.lumaBottom + x), below[0]);
                // Each 16-bit lane is one (U, V) pair, U in its low byte.
                const __m128i pairs = _mm_or_si128(quarterOfPairs(above[1], below[1]),
                                                   _mm_slli_epi16(quarterOfPairs(above[2], below[2]), 8));
                // The chroma offset equals the pixel index, since 16 pixels give eight pairs of
                // two bytes. x is a multiple of 16, so no pair is split between steps.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target.chroma + x), pairs);
            }
            return x;
        }
    }

    unsigned int YuvRgbRows::packedToRgbAvx2(const unsigned char* yuv, unsigned int pixelBytes, unsigned int count,
                                             const RgbTarget& target)
    {
        return pixelBytes == 3 ? packedRows<3>(yuv, count, target) : packedRows<4>(yuv, count, target);
    }

    unsigned int YuvRgbRows::yuv422ToRgbAvx2(const unsigned char* units, unsigned int count, const RgbTarget& target)
    {
        // Eight units per step: Y0 U Y1 V.
        const __m128i lumaLow = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
        // Lumas of the second register go to positions 8 to 15. The -1 entries give zero, so the
        // OR below can join both halves.
        const __m128i lumaHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 2, 4, 6, 8, 10, 12, 14);
        // Each chroma index appears twice because one U serves two pixels: byte 1 goes to pixels 0
        // and 1, byte 5 to pixels 2 and 3.
        const __m128i uLow = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i uHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 5, 5, 9, 9, 13, 13);
        const __m128i vLow = _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i vHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 7, 7, 11, 11, 15, 15);
        unsigned int x = 0;
        for (; x + 16 < count; x += 16)
        {
            // Sixteen pixels take 32 bytes, or two registers of four units each.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * static_cast<size_t>(x)));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * static_cast<size_t>(x) + 16));
            const __m128i y = _mm_or_si128(_mm_shuffle_epi8(a, lumaLow), _mm_shuffle_epi8(b, lumaHigh));
            const __m128i u = _mm_or_si128(_mm_shuffle_epi8(a, uLow), _mm_shuffle_epi8(b, uHigh));
            const __m128i v = _mm_or_si128(_mm_shuffle_epi8(a, vLow), _mm_shuffle_epi8(b, vHigh));
            emitRgb(y, u, v, target, x);
        }
        return x;
    }

    unsigned int YuvRgbRows::yuv420ToRgbAvx2(const unsigned char* luma, const unsigned char* chroma,
                                             unsigned int count, const RgbTarget& target)
    {
        // U is the even byte of each pair and V the odd one; the doubled indices spread the eight
        // pairs over 16 pixels.
        const __m128i evens = _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
        const __m128i odds = _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
        unsigned int x = 0;
        for (; x + 16 < count; x += 16)
        {
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
            const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + x));
            emitRgb(y, _mm_shuffle_epi8(pairs, evens), _mm_shuffle_epi8(pairs, odds), target, x);
        }
        return x;
    }

    unsigned int YuvRgbRows::rgbToPackedAvx2(const unsigned char* rgb, unsigned int pixelBytes, bool bgr,
                                             unsigned int count, unsigned char* yuv, unsigned int yuvBytes)
    {
        // The sizes are resolved here, once per row, to one of four loops; a size other than 3
        // counts as 4.
        if (pixelBytes == 3)
            return yuvBytes == 3 ? rgbRows<3, 3>(rgb, bgr, count, yuv) : rgbRows<3, 4>(rgb, bgr, count, yuv);
        return yuvBytes == 3 ? rgbRows<4, 3>(rgb, bgr, count, yuv) : rgbRows<4, 4>(rgb, bgr, count, yuv);
    }

    unsigned int YuvRgbRows::rgbToYuv420Avx2(const unsigned char* top, const unsigned char* bottom,
                                             unsigned int pixelBytes, bool bgr, unsigned int count,
                                             const Yuv420Target& target)
    {
        return pixelBytes == 3 ? yuv420Rows<3>(top, bottom, bgr, count, target)
                               : yuv420Rows<4>(top, bottom, bgr, count, target);
    }
}

QV_AVX2_END
