/*
 * Checks the JPEG encoder from the inside out: quantisation tables, the forward transform, the
 * file's byte layout, the coding of one block and the sizes that are refused. Expected values come
 * from constants, from a directly summed cosine transform, or from reading the encoder's bits back
 * with the Huffman decoder. zigzagOf and decodeSymbols turn tables and entropy-coded bytes into
 * forms that can be compared. The tests share no state, so they can run in any order.
 */
#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>
#include <QuenvarImages/jpeg/JpgScanEncoder.h>
#include <QuenvarImages/jpeg/JpgTables.h>

#include "JpegTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using qvImages::JpgScanEncoder;
using qvImages::JpgYuvSource;

namespace
{
    // Reorders a row-major 8x8 table into zigzag order, the order in which the file stores
    // quantisers.
    std::vector<unsigned char> zigzagOf(const unsigned char* natural)
    {
        std::vector<unsigned char> out(64);
        for (int k = 0; k < 64; ++k)
            out[k] = natural[qvImages::JpgTables::zigzagToNatural[k]];
        return out;
    }

    // The symbols of entropy-coded bytes, read back with the typical luminance tables: DC size symbols
    // and their bits, then AC symbols and their bits until EOB or coefficient 63.
    std::vector<int> decodeSymbols(const qvMemory::Buffer& bytes, unsigned int& bitsLeftInData)
    {
        qvImages::JpgHuffmanDecoder dc, ac;
        dc.build(qvImages::JpgTables::luminanceDc.counts, qvImages::JpgTables::luminanceDc.symbols);
        ac.build(qvImages::JpgTables::luminanceAc.counts, qvImages::JpgTables::luminanceAc.symbols);
        qvImages::JpgBitReader reader(bytes.getData(), bytes.getData() + bytes.getSize());
        std::vector<int> symbols;
        const int size = dc.decode(reader);
        symbols.push_back(size);
        // The value bits are read only to move past them; a DC size of 0 reads none.
        reader.read(static_cast<unsigned int>(size));
        for (int k = 1; k < 64;)
        {
            const int symbol = ac.decode(reader);
            symbols.push_back(symbol);
            if (symbol == 0)
                break;
            // The low four bits give the number of value bits, the high four the zeros skipped
            // before the coefficient. With k at 1, 0xF0 reads no bits and moves k to 17; 0x43 then
            // reads 3 bits, places its coefficient at 21 and leaves k at 22. A coefficient at 63
            // takes k to 64, which ends the loop without an EOB.
            reader.read(static_cast<unsigned int>(symbol & 15));
            k += (symbol >> 4) + 1;
        }
        // Whatever follows must be the 1-bit padding of the last byte.
        bitsLeftInData = 0;
        // Counting stops at the first 0 bit, so the caller's limit on the count concerns 1-bits
        // only.
        while (!reader.reachedMarker() && reader.read(1) == 1)
            ++bitsLeftInData;
        return symbols;
    }
}

// Quality 0.5 must return the middle tables unchanged; the other cases cover both ends of the
// range, values beyond them, and 0.92.
TEST(JpegEncoder, QuantisationTablesFollowTheQuality)
{
    unsigned char table[64];
    JpgScanEncoder::buildQuantisationTable(0.5f, false, table);
    EXPECT_EQ(0, std::memcmp(table, qvImages::JpgTables::luminanceMiddle, 64));
    JpgScanEncoder::buildQuantisationTable(0.5f, true, table);
    EXPECT_EQ(0, std::memcmp(table, qvImages::JpgTables::chrominanceMiddle, 64));

    // Entries with the same row plus column are expected to be equal, so 15 numbers describe all
    // 64. Entry 10 is row 1, column 2, hence diagonal 3: 3 for luminance and 6 for chrominance.
    const int lumaAt092[15] = {3, 3, 2, 3, 3, 5, 6, 9, 11, 14, 17, 19, 19, 18, 15};
    const int chromaAt092[15] = {3, 3, 4, 6, 8, 10, 12, 15, 15, 17, 19, 19, 18, 17, 16};
    struct Case
    {
        float quality;
        bool chrominance;
        int everywhere;          // when no table by diagonal is given
        const int* byDiagonal;
    };
    const Case cases[] = {
        {1.0f, false, 1, nullptr},
        {1.0f, true, 1, nullptr},
        {0.0f, false, 70, nullptr},
        {0.0f, true, 127, nullptr},
        // Out of range qualities are clamped rather than wrapping the 8-bit quantisers.
        {-3.0f, true, 127, nullptr},
        {7.0f, false, 1, nullptr},
        {0.92f, false, 0, lumaAt092},
        {0.92f, true, 0, chromaAt092},
    };
    for (const Case& c : cases)
    {
        JpgScanEncoder::buildQuantisationTable(c.quality, c.chrominance, table);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(table[i], c.byDiagonal ? c.byDiagonal[i / 8 + i % 8] : c.everywhere) << "quality " << c.quality << " entry " << i;
    }
}

TEST(JpegEncoder, ForwardTransformGivesTheTrueCoefficients)
{
    float block[64];
    // Gives 64 different samples between -128 and 126, without symmetry that could hide swapped
    // rows and columns.
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<float>((i * 37) % 255) - 128.0f;
    float expected[64];
    const double pi = 3.14159265358979323846;
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
        {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += block[y * 8 + x] * std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * v * pi / 16);
            // With these factors a flat block of value s has a DC of 64s / 4 / 2 = 8s. The
            // encoder's transform must therefore return fully scaled coefficients, with no factor
            // left over for the quantiser step.
            expected[v * 8 + u] = static_cast<float>(sum / 4 * (u == 0 ? 1 / std::sqrt(2.0) : 1) *
                                                     (v == 0 ? 1 / std::sqrt(2.0) : 1));
        }
    // The transform overwrites its input, so the expected values have to be computed before this
    // call.
    JpgScanEncoder::forwardDct(block);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(block[i], expected[i], 0.01) << i;
}

// The vector form computes the plain form's floats exactly, over the whole range of level-shifted samples.
TEST(JpegEncoder, ForwardTransformFormsAgreeExactly)
{
    // A fixed seed makes a failing trial repeatable.
    std::mt19937 random(21);
    std::uniform_int_distribution<int> sample(0, 255);
    for (int trial = 0; trial < 500; ++trial)
    {
        float vector[64];
        float plain[64];
        // Every fifth trial alternates -128 and 127 along each row, the extremes of the sample
        // range; the others are random.
        for (int i = 0; i < 64; ++i)
            vector[i] = plain[i] = static_cast<float>(trial % 5 == 0 ? 255 * (i & 1) : sample(random)) - 128.0f;
        JpgScanEncoder::forwardDct(vector);
        JpgScanEncoder::forwardDctPlain(plain);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(vector[i], plain[i]) << "trial " << trial << " coefficient " << i;
    }
}

TEST(JpegEncoder, FileLayoutMatchesByteOffsets)
{
    // Neither 21 nor 13 is a multiple of 8, so the right and bottom blocks are only partly covered
    // by the picture.
    const jpegTest::Pattern p(21, 13);
    struct Case
    {
        int subsampling;
        unsigned char samplingByte;
    };
    // The high four bits of the sampling byte are the horizontal factor and the low four the
    // vertical one: 0x21 halves chrominance across, 0x22 in both directions.
    for (const Case c : {Case{1, 0x11}, Case{2, 0x21}, Case{3, 0x22}})
    {
        const qvMemory::Buffer file = jpegTest::encodePattern(p, c.subsampling, 0.92f);
        ASSERT_GT(file.getSize(), 648u);
        const unsigned char* b = file.getData();
        // Everything before the scan takes 646 bytes and the end marker 2, so n is the length of
        // the entropy-coded data.
        const size_t n = file.getSize() - 648;
        EXPECT_EQ(b[0], 0xFF);
        EXPECT_EQ(b[1], 0xD8);
        EXPECT_EQ(b[2], 0xFF);
        EXPECT_EQ(b[3], 0xFE);
        EXPECT_EQ(b[4], 0x00);
        // Segment lengths include their own two bytes: 0x37 is 55, which is 2 + 53 characters,
        // with no terminating zero.
        EXPECT_EQ(b[5], 0x37);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 6), 53),
                  "Encoded by QuenvarImages, part of the Quenvar Engine.");
        EXPECT_EQ(b[59], 0xFF);
        EXPECT_EQ(b[60], 0xDB);
        // Two tables of one id byte and 64 quantisers: 2 + 2 * 65 = 132.
        EXPECT_EQ(b[61] << 8 | b[62], 132);
        EXPECT_EQ(b[63], 0);
        EXPECT_EQ(b[128], 1);
        unsigned char table[64];
        JpgScanEncoder::buildQuantisationTable(0.92f, false, table);
        EXPECT_EQ(std::vector<unsigned char>(b + 64, b + 128), zigzagOf(table));
        JpgScanEncoder::buildQuantisationTable(0.92f, true, table);
        EXPECT_EQ(std::vector<unsigned char>(b + 129, b + 193), zigzagOf(table));
        EXPECT_EQ(b[193], 0xFF);
        EXPECT_EQ(b[194], 0xC4);
        EXPECT_EQ(b[195] << 8 | b[196], 418);
        // Each table takes a class byte, 16 counts and its symbols: 12 for DC, 162 for AC. So 197
        // + 29 = 226, 226 + 179 = 405 and 405 + 29 = 434; the last ends at 613, where the frame
        // header starts.
        const size_t tableOffsets[4] = {197, 226, 405, 434};
        const unsigned char classes[4] = {0x00, 0x10, 0x01, 0x11};
        const qvImages::JpgTables::HuffmanCodeCounts* codeTables[4] = {
            &qvImages::JpgTables::luminanceDc, &qvImages::JpgTables::luminanceAc,
            &qvImages::JpgTables::chrominanceDc, &qvImages::JpgTables::chrominanceAc};
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_EQ(b[tableOffsets[t]], classes[t]);
            EXPECT_EQ(0, std::memcmp(b + tableOffsets[t] + 1, codeTables[t]->counts, 16));
            EXPECT_EQ(0, std::memcmp(b + tableOffsets[t] + 17, codeTables[t]->symbols, codeTables[t]->symbolCount));
        }
        // Height comes before width, each in two bytes. Only the first component's sampling byte
        // varies; both chrominance components stay at 0x11 and use quantiser table 1.
        const unsigned char frame[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 13,   0x00, 21,   0x03,
                                       0x01, c.samplingByte, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
        EXPECT_EQ(0, std::memcmp(b + 613, frame, sizeof(frame)));
        const unsigned char scan[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02,
                                      0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
        EXPECT_EQ(0, std::memcmp(b + 632, scan, sizeof(scan)));
        EXPECT_EQ(b[646 + n], 0xFF);
        EXPECT_EQ(b[647 + n], 0xD9);
        // Inside the scan every 0xFF is stuffed.
        for (size_t i = 646; i < 646 + n; ++i)
        {
            // For the last scan byte, i + 1 is the first byte of the end marker, so the read stays
            // inside the file and an unstuffed final 0xFF fails.
            if (b[i] == 0xFF)
            {
                ASSERT_EQ(b[i + 1], 0x00) << "offset " << i;
            }
        }
    }
}

TEST(JpegEncoder, BlockCodingRules)
{
    struct Case
    {
        const char* name;
        int zigzagIndex; // of the one non-zero AC coefficient, 0 for none
        int value;
        std::vector<int> symbols;
    };
    const Case cases[] = {
        // DC 0, no AC: the DC size 0 and one EOB.
        {"only DC", 0, 0, {0, 0x00}},
        // 20 zeros before a coefficient: one ZRL, then run 4 with size 3, then EOB.
        {"ZRL run", 21, 5, {0, 0xF0, 0x43, 0x00}},
        // Coefficient 63 non-zero: three ZRL, run 14, no EOB.
        {"last coefficient", 63, -1, {0, 0xF0, 0xF0, 0xF0, 0xE1}},
    };
    for (const Case& c : cases)
    {
        int coefficients[64] = {};
        // Cases name a zigzag position while the encoder takes row-major coefficients, hence the
        // translation. Index 0 is the DC place and can serve as "none".
        if (c.zigzagIndex != 0)
            coefficients[qvImages::JpgTables::zigzagToNatural[c.zigzagIndex]] = c.value;
        const qvMemory::Buffer bytes = JpgScanEncoder::encodeSingleBlock(coefficients);
        unsigned int padding = 0;
        EXPECT_EQ(decodeSymbols(bytes, padding), c.symbols) << c.name;
        // Eight or more padding bits would mean a superfluous byte.
        EXPECT_LT(padding, 8u) << c.name;
    }

    // DC 0 and EOB are the bits 00 1010, padded with 1-bits: 0x2B.
    int zero[64] = {};
    const qvMemory::Buffer onlyDc = JpgScanEncoder::encodeSingleBlock(zero);
    ASSERT_EQ(onlyDc.getSize(), 1u);
    EXPECT_EQ(onlyDc[0], 0x2B);

    // DC 2047 (size 11, value bits all 1) fills whole 0xFF bytes, each followed by a stuffed 0x00.
    int large[64] = {};
    large[0] = 2047;
    const qvMemory::Buffer full = JpgScanEncoder::encodeSingleBlock(large);
    for (size_t i = 0; i < full.getSize(); ++i)
    {
        if (full[i] == 0xFF)
        {
            ASSERT_TRUE(i + 1 < full.getSize() && full[i + 1] == 0x00) << "byte " << i;
        }
    }
    // The loop above also passes when no 0xFF occurs at all; this makes sure that stuffing really
    // took place.
    bool sawStuffing = false;
    for (size_t i = 0; i + 1 < full.getSize(); ++i)
        sawStuffing = sawStuffing || (full[i] == 0xFF && full[i + 1] == 0x00);
    EXPECT_TRUE(sawStuffing);
}

TEST(JpegEncoder, RefusesSizesTheFrameCannotHold)
{
    unsigned char pixel[3] = {1, 2, 3};
    JpgYuvSource source;
    source.data = pixel;
    // The frame header holds each dimension in 16 bits, at most 65535. The buffer has a single
    // pixel, so the refusal must come before any samples are read.
    source.width = 70000;
    source.height = 1;
    source.rowByteSize = 3;
    source.pixelByteSize = 3;
    EXPECT_TRUE(JpgScanEncoder::encode(source, 0.9f).empty());
    source.width = 0;
    EXPECT_TRUE(JpgScanEncoder::encode(source, 0.9f).empty());
    // The same source with a valid width succeeds, which shows that the size alone caused the
    // refusals.
    source.width = 1;
    EXPECT_FALSE(JpgScanEncoder::encode(source, 0.9f).empty());
}
