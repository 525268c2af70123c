/*
 * Checks the row converters between YUV and RGB, in the plain form and, where the processor
 * allows, the AVX2 form. The reference is the per-pixel arithmetic of ColourMatrices, truncated to
 * bytes by byteOf. One test runs a dense set of colour triples through both directions, and the
 * others use random rows whose lengths leave different remainders for the vector code. Targets in
 * the random tests carry 16 extra bytes of 0xAB, so a write past the row shows up. The AVX2 form
 * may be called only after isFormUsable has agreed.
 */
#include <QuenvarImages/ColourMatrices.h>
#include <QuenvarImages/YuvRgbRows.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qvImages;

namespace
{
    using Bytes = std::vector<unsigned char>;

    // The same count and seed give the same bytes, so a failing row can be reproduced.
    Bytes randomBytes(size_t count, unsigned int seed)
    {
        std::mt19937 random(seed);
        Bytes bytes(count);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random() & 0xFF);
        return bytes;
    }

    // Every pair of the last two byte channels under every fourth first channel (and 255), as packed
    // 3-byte pixels: each coefficient meets every value it multiplies.
    Bytes manyTriples()
    {
        Bytes bytes;
        // The first channel runs 0, 4, ... 252 and then jumps to 255 to include the upper end; the
        // next step, 259, ends the loop. That is 65 values times 65536 pairs, 4,259,840 pixels.
        for (unsigned int a = 0; a < 256; a = a == 252 ? 255 : a + 4)
            for (unsigned int bc = 0; bc < 65536; ++bc)
            {
                bytes.push_back(static_cast<unsigned char>(a));
                // The high byte of bc is the second channel and the low byte the third.
                bytes.push_back(static_cast<unsigned char>(bc >> 8));
                bytes.push_back(static_cast<unsigned char>(bc));
            }
        return bytes;
    }

    // Drops the fraction without clamping, so 45.9 becomes 45. The colour rules have to deliver
    // values already in byte range.
    unsigned char byteOf(float value) { return static_cast<unsigned char>(static_cast<int>(value)); }

    // What the family table's rule writes for one pixel.
    void expectRgb(unsigned char y, unsigned char u, unsigned char v, const unsigned char* out, unsigned int pixelBytes,
                   bool bgr, size_t x)
    {
        // An ASSERT here returns from this helper only, so the caller's loop carries on with the
        // next pixel.
        const ColourMatrices::Triple t = ColourMatrices::yuvToRgb(y, u, v);
        ASSERT_EQ(out[bgr ? 2 : 0], byteOf(t.a)) << "pixel " << x;
        ASSERT_EQ(out[1], byteOf(t.b)) << "pixel " << x;
        ASSERT_EQ(out[bgr ? 0 : 2], byteOf(t.c)) << "pixel " << x;
        if (pixelBytes == 4)
        {
            // RGB targets get an opaque fourth byte.
            ASSERT_EQ(out[3], 255) << "pixel " << x;
        }
    }

    // The plain form comes first and is present on every machine; AVX2 joins only when the
    // processor can run it.
    std::vector<YuvRgbRows::FORM> usableForms()
    {
        std::vector<YuvRgbRows::FORM> forms{YuvRgbRows::PLAIN};
        if (YuvRgbRows::isFormUsable(YuvRgbRows::AVX2))
            forms.push_back(YuvRgbRows::AVX2);
        return forms;
    }
}

TEST(YuvRgbRows, TriplesConvertByTheColourRulesInEveryForm)
{
    const Bytes triples = manyTriples();
    const unsigned int count = static_cast<unsigned int>(triples.size() / 3);
    for (YuvRgbRows::FORM form : usableForms())
    {
        SCOPED_TRACE(form);
        Bytes rgb(triples.size());
        // The target names its first byte, its pixel size and whether blue comes first.
        YuvRgbRows::packedToRgb(form, triples.data(), 3, count, YuvRgbRows::RgbTarget{rgb.data(), 3, false});
        Bytes yuv(triples.size());
        // Reads the same triples again, now as RGB, rather than the result of the call above. Each
        // direction is thus tested on the full set, free of the other's rounding.
        YuvRgbRows::rgbToPacked(form, triples.data(), 3, false, count, yuv.data(), 3);
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* in = &triples[3 * i];
            expectRgb(in[0], in[1], in[2], &rgb[3 * i], 3, false, i);
            const ColourMatrices::Triple t = ColourMatrices::rgbToYuv(in[0], in[1], in[2]);
            ASSERT_EQ(yuv[3 * i], byteOf(t.a)) << "pixel " << i;
            ASSERT_EQ(yuv[3 * i + 1], byteOf(t.b)) << "pixel " << i;
            ASSERT_EQ(yuv[3 * i + 2], byteOf(t.c)) << "pixel " << i;
        }
    }
}

// Random rows of every layout, pixel size, channel order and a few lengths around the vector width: the
// vector form writes exactly the plain form's bytes, the plain form the rule's, and nothing past the row.
TEST(YuvRgbRows, LayoutsAgreeBetweenFormsOnRandomRows)
{
    // Skipping leaves the whole test, including its checks of the plain form against the rule. The
    // other two tests still check that form on such a processor.
    if (!YuvRgbRows::isFormUsable(YuvRgbRows::AVX2))
        GTEST_SKIP() << "The processor has no AVX2: only the plain form runs here.";
    unsigned int seed = 1;
    // The lengths sit at and beside 16 and 32, so the vector code meets rows shorter than a
    // vector, exact multiples and leftovers; 1001 adds a long odd row.
    for (unsigned int count : {1u, 15u, 16u, 17u, 32u, 33u, 47u, 250u, 1001u})
        for (unsigned int inBytes : {3u, 4u, 5u})
            for (unsigned int outBytes : {3u, 4u})
                for (bool bgr : {false, true})
                {
                    SCOPED_TRACE(::testing::Message() << count << " pixels, " << inBytes << " -> " << outBytes
                                                      << (bgr ? " BGR" : " RGB"));
                    // Five bytes per pixel cover the widest input, and the same bytes also serve
                    // as YUV422 units and as YUV420 planes. The 64 spare bytes matter for a count
                    // of 1, where the chroma pair lies at bytes 4 and 5. Each combination has its
                    // own seed.
                    const Bytes source = randomBytes(static_cast<size_t>(count) * 5 + 64, ++seed);
                    // Runs one conversion in both forms on identically filled targets and compares
                    // them whole, guard bytes included. The plain result goes back through the
                    // reference, so the caller can check it against the colour rule; agreement
                    // with both covers the vector form as well.
                    const auto run = [&](auto convert, Bytes& plain) {
                        plain.assign(static_cast<size_t>(count) * outBytes + 16, 0xAB);
                        Bytes vector(plain);
                        convert(YuvRgbRows::PLAIN, YuvRgbRows::RgbTarget{plain.data(), outBytes, bgr});
                        convert(YuvRgbRows::AVX2, YuvRgbRows::RgbTarget{vector.data(), outBytes, bgr});
                        EXPECT_EQ(plain, vector);
                        for (size_t i = static_cast<size_t>(count) * outBytes; i < plain.size(); ++i)
                            ASSERT_EQ(vector[i], 0xAB) << "byte " << i << " past the row";
                    };
                    Bytes packed, units, planes;

                    run([&](YuvRgbRows::FORM form, const YuvRgbRows::RgbTarget& target) {
                        // Packed input of 4 or 5 bytes per pixel uses the first three and steps
                        // over the rest.
                        YuvRgbRows::packedToRgb(form, source.data(), inBytes, count, target);
                    }, packed);
                    for (unsigned int x = 0; x < count; ++x)
                    {
                        const unsigned char* p = &source[static_cast<size_t>(x) * inBytes];
                        expectRgb(p[0], p[1], p[2], &packed[static_cast<size_t>(x) * outBytes], outBytes, bgr, x);
                    }

                    run([&](YuvRgbRows::FORM form, const YuvRgbRows::RgbTarget& target) {
                        YuvRgbRows::yuv422ToRgb(form, source.data(), count, target);
                    }, units);
                    for (unsigned int x = 0; x < count; ++x)
                    {
                        // Two pixels share a unit: pixel 5 uses the unit at byte 8, takes its luma
                        // from byte 10 and its chroma from bytes 9 and 11. With an odd count the
                        // last unit supplies just its first luma.
                        const unsigned char* unit = &source[(x / 2) * 4];
                        expectRgb(unit[x % 2 * 2], unit[1], unit[3], &units[static_cast<size_t>(x) * outBytes],
                                  outBytes, bgr, x);
                    }

                    // The chroma row starts three bytes after the end of the luma row, so the two
                    // do not overlap. For the lengths used here that offset is not a multiple of
                    // 16, so both rows cannot be 16-byte aligned at once.
                    const unsigned char* chroma = source.data() + count + 3;
                    run([&](YuvRgbRows::FORM form, const YuvRgbRows::RgbTarget& target) {
                        YuvRgbRows::yuv420ToRgb(form, source.data(), chroma, count, target);
                    }, planes);
                    // Clearing the lowest bit of x finds the shared pair: pixels 4 and 5 both read
                    // chroma bytes 4 and 5.
                    for (unsigned int x = 0; x < count; ++x)
                        expectRgb(source[x], chroma[x & ~1u], chroma[(x & ~1u) + 1],
                                  &planes[static_cast<size_t>(x) * outBytes], outBytes, bgr, x);

                    // The opposite direction: the source bytes are now taken as RGB or BGR, and
                    // outBytes is the size of a YUV pixel.
                    Bytes plainYuv(static_cast<size_t>(count) * outBytes + 16, 0xAB);
                    Bytes vectorYuv(plainYuv);
                    YuvRgbRows::rgbToPacked(YuvRgbRows::PLAIN, source.data(), inBytes, bgr, count, plainYuv.data(), outBytes);
                    YuvRgbRows::rgbToPacked(YuvRgbRows::AVX2, source.data(), inBytes, bgr, count, vectorYuv.data(), outBytes);
                    EXPECT_EQ(plainYuv, vectorYuv);
                    for (unsigned int x = 0; x < count; ++x)
                    {
                        const unsigned char* p = &source[static_cast<size_t>(x) * inBytes];
                        // The rule expects red first, so a BGR source swaps its outer channels
                        // before the call.
                        const ColourMatrices::Triple t = ColourMatrices::rgbToYuv(p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]);
                        const unsigned char* out = &plainYuv[static_cast<size_t>(x) * outBytes];
                        ASSERT_EQ(out[0], byteOf(t.a));
                        ASSERT_EQ(out[1], byteOf(t.b));
                        ASSERT_EQ(out[2], byteOf(t.c));
                        if (outBytes == 4)
                        {
                            // The fourth byte of a packed YUV pixel is 0, unlike the 255 of an RGB
                            // target.
                            ASSERT_EQ(out[3], 0);
                        }
                    }
                }
}

// Pairs of random rows (and a row paired with itself, as the last row of an odd height) to YUV420 in every
// form: luma and chroma as the whole-image rule averages them in floats, the vector form the plain form's
// bytes, nothing written past either row.
TEST(YuvRgbRows, Yuv420RowPairsAverageByTheImageRule)
{
    unsigned int seed = 100;
    for (unsigned int count : {1u, 2u, 15u, 16u, 17u, 18u, 33u, 34u, 47u, 250u, 1001u})
        for (unsigned int inBytes : {3u, 4u, 5u})
            for (bool bgr : {false, true})
                for (bool samePair : {false, true})
                {
                    SCOPED_TRACE(::testing::Message() << count << " pixels of " << inBytes << " bytes"
                                                      << (bgr ? " BGR" : " RGB") << (samePair ? ", one row" : ""));
                    // These rows have no spare bytes, so neither form may count on readable memory
                    // after the last pixel.
                    const Bytes top = randomBytes(static_cast<size_t>(count) * inBytes, ++seed);
                    const Bytes other = randomBytes(static_cast<size_t>(count) * inBytes, ++seed);
                    // A reference, so in the one-row case both source pointers passed to the
                    // converter are the same address.
                    const Bytes& bottom = samePair ? top : other;
                    // One U and V pair per two pixels, rounded up: 17 pixels need 9 pairs, 18
                    // bytes.
                    const size_t chromaBytes = 2 * ((count + 1) / 2);

                    struct Rows
                    {
                        Bytes lumaTop, lumaBottom, chroma;
                    };
                    const auto run = [&](YuvRgbRows::FORM form) {
                        // Each of the three outputs has its own guard bytes, because luma and
                        // chroma rows differ in length when the count is odd.
                        Rows rows{Bytes(count + 16, 0xAB), Bytes(count + 16, 0xAB), Bytes(chromaBytes + 16, 0xAB)};
                        YuvRgbRows::rgbToYuv420(form, top.data(), bottom.data(), inBytes, bgr, count,
                                                YuvRgbRows::Yuv420Target{rows.lumaTop.data(), rows.lumaBottom.data(),
                                                                         rows.chroma.data()});
                        return rows;
                    };
                    // Only the plain form is compared with the rule; the vector form is compared
                    // with this result further down.
                    const Rows plain = run(YuvRgbRows::PLAIN);
                    const auto triple = [&](const Bytes& row, unsigned int x) {
                        const unsigned char* p = &row[static_cast<size_t>(x) * inBytes];
                        return ColourMatrices::rgbToYuv(p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]);
                    };
                    for (unsigned int x = 0; x < count; ++x)
                    {
                        ASSERT_EQ(plain.lumaTop[x], byteOf(triple(top, x).a)) << "pixel " << x;
                        ASSERT_EQ(plain.lumaBottom[x], byteOf(triple(bottom, x).a)) << "pixel " << x;
                    }
                    for (unsigned int x = 0; x < count; x += 2)
                    {
                        // With an odd count the last column stands in for its missing neighbour:
                        // for 17 pixels, x = 16 pairs with itself.
                        const unsigned int right = x + 1 < count ? x + 1 : x;
                        const ColourMatrices::Triple t[4] = {triple(top, x), triple(top, right), triple(bottom, x),
                                                             triple(bottom, right)};
                        // The four values are averaged as floats before the fraction is dropped,
                        // and the added 0.5 makes that a rounding: 100, 101, 101 and 101 average
                        // 100.75 and give 101. Truncating each value first could change the byte.
                        const float u = (t[0].b + t[1].b + t[2].b + t[3].b) * 0.25f + 0.5f;
                        const float v = (t[0].c + t[1].c + t[2].c + t[3].c) * 0.25f + 0.5f;
                        // Since x is even it is also the byte index of its pair, U first and then
                        // V.
                        ASSERT_EQ(plain.chroma[x], byteOf(u)) << "pair " << x / 2;
                        ASSERT_EQ(plain.chroma[x + 1], byteOf(v)) << "pair " << x / 2;
                    }
                    for (const Bytes* row : {&plain.lumaTop, &plain.lumaBottom})
                        for (size_t i = count; i < row->size(); ++i)
                            ASSERT_EQ((*row)[i], 0xAB) << "luma byte " << i << " past the row";
                    for (size_t i = chromaBytes; i < plain.chroma.size(); ++i)
                        ASSERT_EQ(plain.chroma[i], 0xAB) << "chroma byte " << i << " past the row";

                    // Comes after the plain checks, so these still run for every combination on a
                    // processor without AVX2.
                    if (!YuvRgbRows::isFormUsable(YuvRgbRows::AVX2))
                        continue;
                    const Rows vector = run(YuvRgbRows::AVX2);
                    // Comparing whole vectors includes the guard bytes, already known to be intact
                    // in the plain result.
                    EXPECT_EQ(vector.lumaTop, plain.lumaTop);
                    EXPECT_EQ(vector.lumaBottom, plain.lumaBottom);
                    EXPECT_EQ(vector.chroma, plain.chroma);
                }
}
