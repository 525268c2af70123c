/*
 * Converts RGB byte rows sixteen pixels at a time with 128-bit byte shuffles. The shuffle patterns
 * are computed at compile time, one set per combination of source size, target size, exchange and
 * alpha rule. reorderAvx2 picks the set and the matching instance of the loop, which reads three
 * or four source registers and writes three or four target registers per step. The pixels it
 * leaves at the end of the row are for the caller, who learns of them from the returned count.
 */
#include <QuenvarImages/RgbByteRows.h>

#include <QuenvarImages/Avx2Target.h>

#include <immintrin.h>

QV_AVX2_BEGIN

// Sixteen pixels per step: each 16-byte register of the target is the OR of byte shuffles of the source
// registers its pixels come from, and of the 255 bytes of an alpha channel the source does not give.

namespace qvImages
{
    namespace
    {
        // One set of patterns, sized for 4-byte pixels: with 3-byte pixels the loop uses only the
        // first three entries of that dimension.
        struct ReorderMasks
        {
            // Target register o takes byte k from source register r through bytes[o][r][k] (0x80: none).
            unsigned char bytes[4][4][16];
            unsigned char fill[4][16];
            // Whether source register r gives target register o any byte.
            bool used[4][4];
        };

        // Walks each target byte back to the source byte it comes from. Example for 3 to 4 bytes
        // with exchange: byte 0 of register 1 is target byte 16, so pixel 4, channel 0, taken from
        // channel 2; that is source byte 4 * 3 + 2 = 14, in source register 0.
        constexpr ReorderMasks reorderMasks(unsigned int sourceStep, unsigned int targetStep, bool exchange, bool keep)
        {
            ReorderMasks masks{};
            for (unsigned int o = 0; o < 4; ++o)
                for (unsigned int k = 0; k < 16; ++k)
                {
                    const unsigned int at = 16 * o + k;
                    const unsigned int pixel = at / targetStep;
                    const unsigned int channel = at % targetStep;
                    const bool opaque = channel == 3 && !keep;
                    const unsigned int from = channel == 0 ? (exchange ? 2 : 0) : channel == 2 ? (exchange ? 0 : 2) : channel;
                    const unsigned int source = pixel * sourceStep + from;
                    masks.fill[o][k] = opaque ? 0xFF : 0;
                    for (unsigned int r = 0; r < 4; ++r)
                    {
                        const bool taken = !opaque && source / 16 == r;
                        // The shuffle gives 0 for an index with the high bit set, so a target byte
                        // gets its value from one register at most and the OR joins the parts
                        // unaltered.
                        masks.bytes[o][r][k] = static_cast<unsigned char>(taken ? source % 16 : 0x80);
                        masks.used[o][r] = masks.used[o][r] || taken;
                    }
                }
            return masks;
        }

        // Indexed by [source bytes - 3][target bytes - 3][exchange][keep].
        constexpr ReorderMasks kMasks[2][2][2][2] = {
            {{{reorderMasks(3, 3, false, false), reorderMasks(3, 3, false, true)},
              {reorderMasks(3, 3, true, false), reorderMasks(3, 3, true, true)}},
             {{reorderMasks(3, 4, false, false), reorderMasks(3, 4, false, true)},
              {reorderMasks(3, 4, true, false), reorderMasks(3, 4, true, true)}}},
            {{{reorderMasks(4, 3, false, false), reorderMasks(4, 3, false, true)},
              {reorderMasks(4, 3, true, false), reorderMasks(4, 3, true, true)}},
             {{reorderMasks(4, 4, false, false), reorderMasks(4, 4, false, true)},
              {reorderMasks(4, 4, true, false), reorderMasks(4, 4, true, true)}}},
        };

        inline __m128i load(const unsigned char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

        template <unsigned int SourceStep, unsigned int TargetStep>
        unsigned int reorderRows(const unsigned char* source, unsigned char* target, unsigned int count,
                                 const ReorderMasks& masks)
        {
            // The masks are held in registers: stores through the byte target could otherwise alias them.
            __m128i shuffles[TargetStep][SourceStep], fills[TargetStep];
            // Lets the loop skip shuffles that would give only zeros: from 4 to 4 bytes, target
            // register o needs source register o alone.
            bool used[TargetStep][SourceStep];
            for (unsigned int o = 0; o < TargetStep; ++o)
            {
                fills[o] = load(masks.fill[o]);
                for (unsigned int r = 0; r < SourceStep; ++r)
                {
                    shuffles[o][r] = load(masks.bytes[o][r]);
                    used[o][r] = masks.used[o][r];
                }
            }
            unsigned int x = 0;
            // Strictly less: a row of exactly 16 pixels converts none here, one of 17 converts 16.
            for (; x + 16 < count; x += 16)
            {
                __m128i in[SourceStep];
                for (unsigned int r = 0; r < SourceStep; ++r)
                    in[r] = load(source + static_cast<size_t>(x) * SourceStep + 16 * r);
                for (unsigned int o = 0; o < TargetStep; ++o)
                {
                    __m128i value = fills[o];
                    for (unsigned int r = 0; r < SourceStep; ++r)
                        if (used[o][r])
                            value = _mm_or_si128(value, _mm_shuffle_epi8(in[r], shuffles[o][r]));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + static_cast<size_t>(x) * TargetStep + 16 * o),
                                     value);
                }
            }
            return x;
        }
    }

    unsigned int RgbByteRows::reorderAvx2(const unsigned char* source, unsigned char* target, unsigned int count,
                                          const Layout& layout)
    {
        // Both sizes must be 3 or 4, as the subtraction would otherwise index outside the table;
        // the dispatch checks the source size, its caller answers for the target size.
        const ReorderMasks& masks =
            kMasks[layout.sourceBytes - 3][layout.targetBytes - 3][layout.exchange ? 1 : 0][layout.keepAlpha ? 1 : 0];
        if (layout.sourceBytes == 3)
            return layout.targetBytes == 3 ? reorderRows<3, 3>(source, target, count, masks)
                                           : reorderRows<3, 4>(source, target, count, masks);
        return layout.targetBytes == 3 ? reorderRows<4, 3>(source, target, count, masks)
                                       : reorderRows<4, 4>(source, target, count, masks);
    }
}

QV_AVX2_END
