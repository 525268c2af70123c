/*
 * Exercises the JPEG decoder core on three kinds of input: stored fixtures, files from the
 * encoder, and small grey files assembled bit by bit so that a single code path can be checked by
 * arithmetic. The helpers reduce a decoded frame to component planes or to the bytes of one MCU,
 * which lets tests compare frames of different layouts or tell decoded areas from untouched ones.
 * Untouched areas are recognised by the zeros of a new buffer. The decoder's pixel limit is shared
 * static state, so the test that changes it puts the default back at its end.
 */
#include <QuenvarImages/jpeg/JpgDecoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <QuenvarImages/jpeg/JpgScanEncoder.h>

#include "FixtureFiles.h"
#include "ImageLogCapture.h"
#include "JpegTestImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using qvImages::JpgDecodedFrame;
using qvImages::JpgDecoder;
using qvImagesTests::readJpegFixture;

namespace
{
    // The component planes of a decoded frame at their coded resolution, Y then Cb then Cr.
    std::vector<std::vector<unsigned char>> planesOf(const JpgDecodedFrame& f, bool grey)
    {
        const unsigned char* b = f.pixels.getData();
        const unsigned int w = f.width, h = f.height, pitch = f.rowByteSize, s = f.pixelByteSize;
        std::vector<std::vector<unsigned char>> planes(grey ? 1 : 3);
        // Formats 8, 9 and 10 are 4:4:4, 4:2:2 and 4:2:0. Halved chroma sizes round up, so a 17 x
        // 9 frame at 4:2:0 has chroma planes of 9 x 5.
        const unsigned int cw = f.format == 8 ? w : (w + 1) / 2;
        const unsigned int ch = f.format == 10 ? (h + 1) / 2 : h;
        for (unsigned int y = 0; y < h; ++y)
            for (unsigned int x = 0; x < w; ++x)
            {
                // At 4:2:2 two pixels share a unit laid out as Y0 Cb Y1 Cr. Pixel 5 is the second
                // luma sample of unit 2, at byte 2 * 4 + 2 = 10 of the row when units are packed.
                // At 4:2:0 luma is a plane of single bytes, so the pixel size plays no part.
                if (f.format == 8)
                    planes[0].push_back(b[y * pitch + x * s]);
                else if (f.format == 9)
                    planes[0].push_back(b[y * pitch + x / 2 * s + (x & 1) * 2]);
                else
                    planes[0].push_back(b[y * pitch + x]);
            }
        if (grey)
            return planes;
        // The 4:2:0 chroma plane follows luma rows padded to whole MCUs: with a height of 50 it
        // starts at row 64. It holds alternating Cb and Cr bytes at the same pitch as luma.
        const size_t chromaBase = static_cast<size_t>(pitch) * ((h + 15) & ~15u);
        for (unsigned int c = 1; c < 3; ++c)
            for (unsigned int y = 0; y < ch; ++y)
                for (unsigned int x = 0; x < cw; ++x)
                {
                    if (f.format == 8)
                        planes[c].push_back(b[y * pitch + x * s + c]);
                    else if (f.format == 9)
                        planes[c].push_back(b[y * pitch + x * s + (c == 1 ? 1 : 3)]);
                    else
                        planes[c].push_back(b[chromaBase + y * pitch + 2 * x + (c - 1)]);
                }
        return planes;
    }

    // Drops the error text; tests that check the text, or ask for RGB output, call
    // JpgDecoder::decode directly.
    bool decode(const std::vector<unsigned char>& data, JpgDecodedFrame& frame, unsigned int rowAlignment = 1,
                unsigned int pixelAlignment = 1)
    {
        std::string error;
        return JpgDecoder::decode(data.data(), data.size(), rowAlignment, pixelAlignment, frame, error);
    }

    std::vector<unsigned char> encode(const jpegTest::Pattern& p, int subsampling, float quality)
    {
        const qvMemory::Buffer file = jpegTest::encodePattern(p, subsampling, quality);
        return std::vector<unsigned char>(file.begin(), file.end());
    }

    // A grey baseline file over the typical luminance DC table and an AC table of the given symbols, all of
    // one code length; the entropy-coded bytes are given.
    std::vector<unsigned char> greyFile(unsigned int width, unsigned int height, bool progressive,
                                        const std::vector<std::vector<unsigned char>>& scans,
                                        unsigned char quantiser = 1)
    {
        // Start marker, then a quantisation table segment whose length 0x43 is 67: two bytes for
        // the length, one for precision and table id, and 64 entries. All entries are the same, so
        // the zigzag order does not matter.
        std::vector<unsigned char> f = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
        for (int i = 0; i < 64; ++i)
            f.push_back(quantiser);
        // DC table 0: one code of length 1 (symbol 0: size 0). AC table 0: codes 00, 01, 10 for 0x00, 0x01,
        // 0x30. DC table 1: one code of length 1 (symbol 11), for DC differences of 1024.
        const unsigned char dht[] = {0xFF, 0xC4, 0x00, 0x3A,
                                     0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
                                     0x10, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x30,
                                     0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11};
        // The table segment's length 0x3A is 58: 2 for itself, then 18, 20 and 18 for the three
        // tables, each made of an id byte, 16 counts per code length and the symbols. A symbol
        // added there changes a count and this length too.
        f.insert(f.end(), dht, dht + sizeof(dht));
        const unsigned char sof[] = {0xFF, static_cast<unsigned char>(progressive ? 0xC2 : 0xC0), 0x00, 0x0B, 0x08,
                                     static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                                     static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width),
                                     0x01, 0x01, 0x11, 0x00};
        f.insert(f.end(), sof, sof + sizeof(sof));
        for (size_t s = 0; s < scans.size(); ++s)
        {
            // Baseline: all of the block with DC table selected by the scan index; progressive: scan 0 the DC
            // scan, later scans AC 1..63.
            const bool dcScan = !progressive || s == 0;
            // Byte 6, counted from the FF, selects the Huffman tables, DC in the high four bits;
            // one test overwrites it. The last three bytes are the first and last coefficient and
            // a zero for successive approximation, so no scan refines an earlier one.
            const unsigned char sos[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01,
                                         static_cast<unsigned char>(dcScan && !progressive ? (s << 4) : 0x00),
                                         static_cast<unsigned char>(progressive && !dcScan ? 1 : 0),
                                         static_cast<unsigned char>(progressive ? (dcScan ? 0 : 63) : 63), 0x00};
            f.insert(f.end(), sos, sos + sizeof(sos));
            f.insert(f.end(), scans[s].begin(), scans[s].end());
        }
        f.push_back(0xFF);
        f.push_back(0xD9);
        return f;
    }

    // Each pair is a value and its number of bits, written in order. Codes and the raw value bits
    // that follow them are passed alike, so {0, 1}, {0, 2} is a DC code of size 0 followed by an
    // end of block.
    std::vector<unsigned char> bits(std::initializer_list<std::pair<unsigned int, unsigned int>> codes)
    {
        jpegTest::BitSink sink;
        for (const auto& c : codes)
            sink.put(c.first, c.second);
        sink.finish();
        return sink.bytes;
    }
}

TEST(JpegDecoderCore, ReferenceFixturesDecodeWithinTwo)
{
    const char* names[] = {"baseline420_restart", "baseline422", "baseline444", "progressive420",
                           "progressive444_restart", "progressive422", "grey_progressive", "grey_baseline_restart"};
    for (const char* name : names)
    {
        const std::vector<unsigned char> data = readJpegFixture(std::string(name) + ".jpg");
        const std::vector<unsigned char> reference = readJpegFixture(std::string(name) + ".planes");
        ASSERT_FALSE(data.empty()) << name;
        JpgDecodedFrame frame;
        ASSERT_TRUE(decode(data, frame)) << name;
        const bool grey = std::string(name).rfind("grey", 0) == 0;
        const auto planes = planesOf(frame, grey);
        std::vector<unsigned char> joined;
        for (const auto& p : planes)
            joined.insert(joined.end(), p.begin(), p.end());
        ASSERT_EQ(joined.size(), reference.size()) << name;
        // The JPEG standard does not fix the inverse transform's rounding bit for bit, so the
        // largest single difference is limited instead of asking for equality.
        int worst = 0;
        for (size_t i = 0; i < joined.size(); ++i)
            worst = std::max(worst, std::abs(joined[i] - reference[i]));
        EXPECT_LE(worst, 2) << name;
    }
}

TEST(JpegDecoderCore, EncoderRoundTripsReach35Decibels)
{
    for (int subsampling : {1, 2, 3})
        for (auto size : {std::make_pair(1u, 1u), std::make_pair(17u, 9u), std::make_pair(100u, 50u),
                          std::make_pair(131u, 77u)})
        {
            const jpegTest::Pattern p(size.first, size.second, 3);
            const std::vector<unsigned char> file = encode(p, subsampling, 0.92f);
            JpgDecodedFrame frame;
            ASSERT_TRUE(decode(file, frame));
            ASSERT_EQ(frame.format, static_cast<unsigned int>(7 + subsampling));
            const auto planes = planesOf(frame, false);
            const jpegTest::Layout l = jpegTest::makeLayout(p, 1);
            // Compare against the source samples the encoder read (chroma of the top-left pixel of a group).
            double error = 0, count = 0;
            const unsigned int cw = subsampling == 1 ? p.width : (p.width + 1) / 2;
            const unsigned int ch = subsampling == 3 ? (p.height + 1) / 2 : p.height;
            for (unsigned int y = 0; y < p.height; ++y)
                for (unsigned int x = 0; x < p.width; ++x)
                {
                    const double d = planes[0][y * p.width + x] - p.at(x, y, 0);
                    error += d * d;
                    ++count;
                }
            for (unsigned int c = 1; c < 3; ++c)
                for (unsigned int y = 0; y < ch; ++y)
                    for (unsigned int x = 0; x < cw; ++x)
                    {
                        // The encoder takes chroma from the top-left pixel of a group without
                        // averaging, so at 4:2:0 chroma sample (3, 2) is compared with source
                        // pixel (6, 4). For a width of 17 the last chroma column, 8, maps to pixel
                        // 16, still inside the pattern.
                        const unsigned int sx = subsampling == 1 ? x : 2 * x;
                        const unsigned int sy = subsampling == 3 ? 2 * y : y;
                        const double d = planes[c][y * cw + x] - p.at(sx, sy, c);
                        error += d * d;
                        ++count;
                    }
            EXPECT_GE(jpegTest::psnr(error, count), 35.0)
                << "subsampling " << subsampling << " size " << size.first << "x" << size.second;
        }
}

TEST(JpegDecoderCore, LayoutFollowsTheMcuGridAndAlignment)
{
    // 17x9 grey: 3 x 2 MCUs, pitch 3 * 8 * 3 = 72, 16 rows, neutral chroma.
    const std::vector<unsigned char> dcOnly = bits({{0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2},
                                                    {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}});
    // Six blocks, one per MCU of the 3 x 2 grid, each a zero DC difference and an end of block.
    // With all coefficients zero, the level shift leaves every sample at 128.
    const std::vector<unsigned char> grey = greyFile(17, 9, false, {dcOnly});
    JpgDecodedFrame frame;
    ASSERT_TRUE(decode(grey, frame));
    EXPECT_EQ(frame.width, 17u);
    EXPECT_EQ(frame.height, 9u);
    EXPECT_EQ(frame.format, 8u);
    EXPECT_EQ(frame.rowByteSize, 72u);
    EXPECT_EQ(frame.pixels.getSize(), 72u * 16);
    for (unsigned int i = 0; i < 72u * 16; ++i)
        ASSERT_EQ(frame.pixels[i], 128) << i;
    // Pixels of 4 bytes: 8 * 4 * 3 = 96, rounded up to 64: 128.
    ASSERT_TRUE(decode(grey, frame, 64, 4));
    EXPECT_EQ(frame.pixelByteSize, 4u);
    EXPECT_EQ(frame.rowByteSize, 128u);
    EXPECT_EQ(frame.pixels[3], 0);
    EXPECT_EQ(frame.pixels[2], 128);

    // 100x50 at 4:2:0: pitch 112, Y plane of 64 rows and chroma plane of 32 rows; the buffer holds the
    // (aligned height + height) rows of the image model's YUV420 slice, the rows past the chroma plane zero.
    const jpegTest::Pattern pattern(100, 50);
    const std::vector<unsigned char> file = encode(pattern, 3, 0.9f);
    ASSERT_TRUE(decode(file, frame));
    EXPECT_EQ(frame.rowByteSize, 112u);
    EXPECT_EQ(frame.pixelByteSize, 1u);
    ASSERT_EQ(frame.pixels.getSize(), 112u * (64 + 50));
    EXPECT_NEAR(frame.pixels[64 * 112], pattern.at(0, 0, 1), 6);
    EXPECT_NEAR(frame.pixels[64 * 112 + 1], pattern.at(0, 0, 2), 6);
    // Row 96 is the 64 luma rows plus 32 chroma rows. The buffer has 114 rows, so 18 rows, or 2016
    // bytes, stay zero.
    for (size_t i = 112u * 96; i < frame.pixels.getSize(); ++i)
        ASSERT_EQ(frame.pixels[i], 0) << i;

    // 4:2:2 units of 4 bytes: 33 pixels make 3 MCUs of 8 units.
    ASSERT_TRUE(decode(encode(jpegTest::Pattern(33, 5), 2, 0.9f), frame, 1, 1));
    EXPECT_EQ(frame.rowByteSize, 3u * 8 * 4);
    EXPECT_EQ(frame.pixels.getSize(), 96u * 8);
}

// Packed pixels and units are interleaved with vector unpacking, padded ones one byte at a time: both give
// the same samples, and the padding bytes stay zero.
TEST(JpegDecoderCore, PackedAndPaddedPixelsHoldTheSameSamples)
{
    for (int subsampling : {1, 2, 3})
    {
        SCOPED_TRACE(::testing::Message() << "subsampling " << subsampling);
        const std::vector<unsigned char> file = encode(jpegTest::Pattern(45, 19, 5), subsampling, 0.95f);
        JpgDecodedFrame packed, padded;
        ASSERT_TRUE(decode(file, packed, 1, 1));
        // A pixel alignment of 8 widens both the 3-byte pixels of 4:4:4 and the 4-byte units of
        // 4:2:2 to 8 bytes.
        ASSERT_TRUE(decode(file, padded, 1, 8));
        EXPECT_EQ(planesOf(packed, false), planesOf(padded, false));
        // The 4:2:0 planes hold samples without gaps between them, so there are no padding bytes
        // to look at.
        if (subsampling == 3)
            continue;
        const unsigned int used = subsampling == 1 ? 3 : 4;
        ASSERT_EQ(padded.pixelByteSize, 8u);
        // A row is a whole number of 8-byte units, so the buffer can be walked without regard to
        // rows. This includes the rows and columns beyond the image that fill up the MCUs.
        for (size_t unit = 0; unit < padded.pixels.getSize() / 8; ++unit)
            for (unsigned int b = used; b < 8; ++b)
                ASSERT_EQ(padded.pixels[unit * 8 + b], 0) << "unit " << unit;
    }
}

TEST(JpegDecoderCore, DcOf1024ClampsTo255)
{
    // DC table 1 codes only size 11; value bits 10000000000 give +1024 with quantiser 1.
    const std::vector<unsigned char> scan = bits({{0, 1}, {0x400, 11}, {0, 2}});
    std::vector<unsigned char> single = greyFile(8, 8, false, {scan});
    // Select DC table 1 in the only scan.
    for (size_t i = 0; i + 1 < single.size(); ++i)
        if (single[i] == 0xFF && single[i + 1] == 0xDA)
        {
            // The bytes from i are FF DA 00 08 01 01 and then the table selector. greyFile derives
            // the DC table from the scan index, which is 0 for a lone scan, so 0x10 is patched in
            // to name DC table 1 with AC table 0.
            single[i + 6] = 0x10;
            break;
        }
    JpgDecodedFrame frame;
    ASSERT_TRUE(decode(single, frame));
    // A DC of 1024 adds 1024 / 8 = 128 to each sample; with the level shift of 128 that is 256,
    // one more than a byte holds. Without the clamp it would wrap round to 0.
    for (unsigned int y = 0; y < 8; ++y)
        for (unsigned int x = 0; x < 8; ++x)
            ASSERT_EQ(frame.pixels[y * frame.rowByteSize + x * 3], 255);
}

TEST(JpegDecoderCore, EndOfBandRunEndsTheFollowingBlocks)
{
    // 14 blocks in a row. DC scan: 14 size-0 codes. AC scan: EOB run symbol 0x30 (code 10) with bits 101:
    // run 2^3 + 5 - 1 = 12 more blocks end at once; block 13 gets +1 at coefficient 1 (code 01, bit 1) then
    // EOB (code 00).
    jpegTest::BitSink dc;
    for (int i = 0; i < 14; ++i)
        dc.put(0, 1);
    dc.finish();
    // In order: the run symbol 0x30, its three extra bits 101, the symbol 0x01 (no zeros skipped,
    // size 1), its value bit 1 for +1, and the end of block.
    const std::vector<unsigned char> ac = bits({{2, 2}, {5, 3}, {1, 2}, {1, 1}, {0, 2}});
    const std::vector<unsigned char> file = greyFile(112, 8, true, {dc.bytes, ac}, 64);
    JpgDecodedFrame frame;
    ASSERT_TRUE(decode(file, frame));
    // The run covers 2^3 + 5 = 13 blocks counting the one it starts in, so blocks 0 to 12 are
    // flat: 13 * 8 = 104 pixels.
    for (unsigned int x = 0; x < 104; ++x)
        ASSERT_EQ(frame.pixels[x * 3], 128) << x;
    // Coefficient 1 of 64: a horizontal half cosine around 128.
    EXPECT_GT(frame.pixels[104 * 3], 138);
    // The quantiser of 64 turns +1 into 64. That gives an amplitude of 64 / (4 * sqrt 2) = 11.3,
    // times cos(pi / 16) = 0.98 at the block's outer columns: about 128 + 11 = 139 on the left and
    // 128 - 11 = 117 on the right.
    EXPECT_LT(frame.pixels[111 * 3], 118);
}

TEST(JpegDecoderCore, RefusesWhatItCannotDecode)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> data;
    };
    std::vector<unsigned char> base = encode(jpegTest::Pattern(16, 16), 1, 0.8f);
    // Copies the good file and changes one byte, so each case has a single cause. In this header
    // the frame marker's code is byte 614, its length starts at 615, the width's low byte is 621
    // (16 becomes 0), and the first component's sampling and quantisation table are 624 and 625.
    // The scan's first component id is 637, its third table selector 642.
    const auto patched = [&](size_t offset, unsigned char value) {
        std::vector<unsigned char> d = base;
        d[offset] = value;
        return d;
    };
    std::vector<unsigned char> cmyk = base;
    cmyk[622] = 4;
    const Case cases[] = {
        {"four components", cmyk},
        {"zero sampling factor", patched(624, 0x01)},
        {"undefined quantisation table", patched(625, 3)},
        {"scan names an undefined Huffman table", patched(642, 0x22)},
        {"16-bit quantisation table", patched(63, 0x10)},
        {"segment longer than the data", patched(615, 0xFF)},
        {"zero width", patched(621, 0)},
        {"arithmetic coding", patched(614, 0xC9)},
        {"scan component unknown", patched(637, 9)},
    };
    for (const Case& c : cases)
    {
        JpgDecodedFrame frame;
        std::string error;
        // A refusal has three parts: the false result, a text for the log, and no pixels left in
        // the frame for a caller to mistake for an image.
        EXPECT_FALSE(JpgDecoder::decode(c.data.data(), c.data.size(), 1, 1, frame, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(frame.pixels.empty()) << c.name;
    }
}

TEST(JpegDecoderCore, DamagedDataStaysInBounds)
{
    // Every truncation and many single-byte corruptions of small files: the sanitizers watch the reads.
    std::vector<std::vector<unsigned char>> files = {encode(jpegTest::Pattern(19, 13), 3, 0.9f),
                                                     encode(jpegTest::Pattern(9, 21), 2, 0.5f)};
    for (const char* name : {"progressive420.jpg", "progressive444_restart.jpg", "baseline420_restart.jpg",
                             "grey_progressive.jpg"})
        files.push_back(readJpegFixture(name));
    std::mt19937 random(3);
    unsigned int decoded = 0;
    for (const auto& original : files)
    {
        // The cut starts at 2 to keep the start marker, and an end marker is added again, so what
        // is missing lies between two intact markers.
        for (size_t cut = 2; cut < original.size(); cut += 3)
        {
            std::vector<unsigned char> d(original.begin(), original.begin() + cut);
            d.push_back(0xFF);
            d.push_back(0xD9);
            JpgDecodedFrame frame;
            decoded += decode(d, frame) ? 1 : 0;
        }
        for (int trial = 0; trial < 300; ++trial)
        {
            std::vector<unsigned char> d = original;
            // Positions run from 2 to size - 3, which spares the start and end markers. The
            // generator has a fixed seed, so a failing trial comes up again in the next run.
            for (int k = 0; k < 3; ++k)
                d[2 + random() % (d.size() - 4)] = static_cast<unsigned char>(random());
            JpgDecodedFrame frame;
            if (decode(d, frame))
            {
                ++decoded;
                // Corruption may alter the size in the header, so a frame reported as decoded has
                // to bring a buffer that matches the dimensions it claims.
                ASSERT_GE(frame.pixels.getSize(), static_cast<size_t>(frame.rowByteSize) * frame.height);
            }
        }
    }
    // Truncated entropy-coded data still gives an image.
    EXPECT_GT(decoded, 0u);
}

namespace
{
    // Where the entropy-coded data of a file's first scan starts.
    size_t firstScanData(const std::vector<unsigned char>& file)
    {
        // The segment length counts its own two bytes but not the marker, so the data starts at i
        // + 2 + length: 10 bytes after the FF for one component. A file without a scan gives its
        // own size, which the caller has to check for.
        for (size_t i = 2; i + 3 < file.size(); ++i)
            if (file[i] == 0xFF && file[i + 1] == 0xDA)
                return i + 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
        return file.size();
    }

    // The bytes of MCU (mx, my) of a 4:4:4, 4:2:2 or 4:2:0 frame, chroma included.
    std::vector<unsigned char> mcuBytes(const JpgDecodedFrame& f, unsigned int mx, unsigned int my)
    {
        const unsigned char* b = f.pixels.getData();
        const size_t pitch = f.rowByteSize;
        std::vector<unsigned char> bytes;
        // A 4:2:0 MCU is 16 rows of 16 luma bytes plus 8 chroma rows of 8 Cb/Cr pairs. A pair
        // takes two bytes, so chroma starts at mx * 16 just like luma, and the result has 256 +
        // 128 = 384 bytes.
        if (f.format == 10)
        {
            const size_t chroma = pitch * ((f.height + 15) & ~15u);
            for (size_t r = 0; r < 16; ++r)
                bytes.insert(bytes.end(), b + (my * 16 + r) * pitch + mx * 16, b + (my * 16 + r) * pitch + mx * 16 + 16);
            for (size_t r = 0; r < 8; ++r)
                bytes.insert(bytes.end(), b + chroma + (my * 8 + r) * pitch + mx * 16,
                             b + chroma + (my * 8 + r) * pitch + mx * 16 + 16);
            return bytes;
        }
        for (size_t r = 0; r < 8; ++r)
        {
            // Eight pixels at 4:4:4 or eight two-pixel units at 4:2:2; either way an MCU is 8 *
            // pixelByteSize bytes wide and 8 rows high.
            const unsigned char* row = b + (my * 8 + r) * pitch + size_t(mx) * 8 * f.pixelByteSize;
            bytes.insert(bytes.end(), row, row + 8 * f.pixelByteSize);
        }
        return bytes;
    }

    // Used as the sign that nothing was written: a new frame buffer is zero, whereas a decoded
    // flat grey area holds 128.
    bool allZero(const std::vector<unsigned char>& bytes)
    {
        for (unsigned char b : bytes)
            if (b != 0)
                return false;
        return true;
    }
}

TEST(JpegDecoderCore, AFrameOfMorePixelsThanTheLimitIsRefusedWithALine)
{
    EXPECT_EQ(JpgDecoder::getPixelLimit(), JpgDecoder::DEFAULT_PIXEL_LIMIT);
    EXPECT_EQ(JpgDecoder::DEFAULT_PIXEL_LIMIT, std::uint64_t(1) << 28);
    // 60 x 30 at 4:2:0 covers 4 x 2 MCUs of 16 x 16: 2,048 pixels.
    const std::vector<unsigned char> file = encode(jpegTest::Pattern(60, 30), 3, 0.8f);
    const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(file.data()), file.size());
    const qvImages::AlignmentDescriptor yuv{1, 1, 0, false, false};
    struct Case
    {
        std::uint64_t limit;
        bool decodes;
    };
    // The limit applies to the pixels of whole MCUs, 4 * 2 * 256 = 2048, not to 60 * 30 = 1800,
    // which would pass under 2047. A frame exactly at the limit is accepted.
    for (const Case& c : {Case{2047, false}, Case{2048, true}, Case{JpgDecoder::DEFAULT_PIXEL_LIMIT, true}})
    {
        qvImagesTests::ImageLogCapture log;
        JpgDecoder::setPixelLimit(c.limit);
        const qvImages::Image image = qvImages::JpgEncoder::decode(view, yuv);
        EXPECT_EQ(image.getWidth(0) == 60, c.decodes) << c.limit;
        EXPECT_EQ(log.has("The frame of 60 x 30 pixels is larger than the decoder's limit of " + std::to_string(c.limit) +
                              " pixels.",
                          "JpgEncoder"),
                  !c.decodes)
            << c.limit;
    }
    // The limit would otherwise stay in force for later tests. The checks in the loop are EXPECTs,
    // so a failed one does not leave the test before this line.
    JpgDecoder::setPixelLimit(JpgDecoder::DEFAULT_PIXEL_LIMIT);
}

TEST(JpegDecoderCore, DecodingStopsWhereTheDataRunsOut)
{
    // The first half of each file's entropy-coded data: the MCU rows it holds decode as from the whole file,
    // and the last MCU row, which it does not reach, keeps the zeros of a new buffer (in YUV, or in the RGB8
    // rows converted from a strip).
    for (int subsampling : {1, 2, 3})
        for (bool toRgb : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "subsampling " << subsampling << (toRgb ? ", to RGB" : ""));
            const std::vector<unsigned char> whole = encode(jpegTest::Pattern(64, 64, 7), subsampling, 0.9f);
            const size_t start = firstScanData(whole);
            ASSERT_LT(start, whole.size());
            // Halves only the entropy-coded part; the 2 subtracted is the end marker.
            size_t cut = start + (whole.size() - 2 - start) / 2;
            // In entropy-coded data an FF is followed by a stuffed 00 or a marker code. Cutting
            // between the two would leave a lone FF in front of the appended marker, so it is
            // dropped.
            if (whole[cut - 1] == 0xFF)
                --cut;
            std::vector<unsigned char> half(whole.begin(), whole.begin() + cut);
            half.push_back(0xFF);
            half.push_back(0xD9);
            JpgDecodedFrame full, cutShort;
            std::string error;
            ASSERT_TRUE(JpgDecoder::decode(whole.data(), whole.size(), 1, 1, full, error, toRgb)) << error;
            ASSERT_TRUE(JpgDecoder::decode(half.data(), half.size(), 1, 1, cutShort, error, toRgb)) << error;
            ASSERT_EQ(cutShort.rowByteSize, full.rowByteSize);
            const size_t pitch = full.rowByteSize;
            const size_t mcuHeight = subsampling == 3 ? 16 : 8;
            if (full.format == 1)
            {
                // RGB8 rows: the first MCU row as decoded whole, the last all zero.
                EXPECT_EQ(0, std::memcmp(full.pixels.getData(), cutShort.pixels.getData(), pitch * mcuHeight));
                // Starts at the last MCU row, 48 at 4:2:0 and 56 otherwise. YUV zeros would
                // convert to green rather than to zeros, so this also shows that rows without data
                // are not converted.
                const unsigned char* last = cutShort.pixels.getData() + pitch * (64 - mcuHeight);
                EXPECT_TRUE(allZero(std::vector<unsigned char>(last, last + pitch * mcuHeight)));
                continue;
            }
            const unsigned int mcuWidth = subsampling == 1 ? 8 : 16;
            const unsigned int rows = 64 / unsigned(mcuHeight);
            for (unsigned int mx = 0; mx < 64 / mcuWidth; ++mx)
            {
                // Only the first and last MCU rows are compared; where between them the data ends
                // depends on how the file was compressed.
                EXPECT_EQ(mcuBytes(cutShort, mx, 0), mcuBytes(full, mx, 0)) << "MCU " << mx << ", 0";
                EXPECT_TRUE(allZero(mcuBytes(cutShort, mx, rows - 1))) << "MCU " << mx << ", " << rows - 1;
            }
        }
}

TEST(JpegDecoderCore, UnitsWhoseRestartIntervalRanOutArePassedOverUpToTheNextMarker)
{
    // The second half of the data between the first and second restart markers is taken out: the rest of
    // that interval's MCUs are not decoded (they stay zero) and every later interval decodes as before.
    const std::vector<unsigned char> whole = readJpegFixture("baseline420_restart.jpg");
    std::vector<size_t> markers;
    unsigned int interval = 0;
    for (size_t i = 2; i + 5 < whole.size(); ++i)
    {
        if (whole[i] == 0xFF && whole[i + 1] == 0xDD)
            interval = unsigned(whole[i + 4]) << 8 | whole[i + 5];
        if (whole[i] == 0xFF && whole[i + 1] >= 0xD0 && whole[i + 1] <= 0xD7)
            markers.push_back(i);
    }
    ASSERT_GE(markers.size(), 2u);
    ASSERT_GT(interval, 0u);
    // The second interval begins right after the two bytes of the first restart marker.
    const size_t second = markers[0] + 2;
    size_t cut = second + (markers[1] - second) / 2;
    if (whole[cut - 1] == 0xFF)
        --cut;
    std::vector<unsigned char> damaged(whole.begin(), whole.begin() + cut);
    // The copy resumes at the second marker itself, which the decoder needs to find its place
    // again. DC prediction also restarts there, so the later intervals do not depend on the lost
    // values.
    damaged.insert(damaged.end(), whole.begin() + markers[1], whole.end());

    JpgDecodedFrame full, passed;
    ASSERT_TRUE(decode(whole, full));
    ASSERT_TRUE(decode(damaged, passed));
    ASSERT_EQ(full.format, 10u);
    const unsigned int columns = (full.width + 15) / 16;
    const unsigned int mcus = columns * ((full.height + 15) / 16);
    ASSERT_GT(mcus, 2 * interval);
    // MCUs are numbered row by row: number m lies in column m % columns of row m / columns.
    const auto at = [&](const JpgDecodedFrame& f, unsigned int m) { return mcuBytes(f, m % columns, m / columns); };
    // The cut interval covers MCUs interval to 2 * interval - 1. How many of them the remaining
    // half still codes is not known here, so only the last one is expected to be zero.
    EXPECT_TRUE(allZero(at(passed, 2 * interval - 1))) << "the last MCU of the cut interval";
    for (unsigned int m = 0; m < interval; ++m)
        ASSERT_EQ(at(passed, m), at(full, m)) << "MCU " << m;
    for (unsigned int m = 2 * interval; m < mcus; ++m)
        ASSERT_EQ(at(passed, m), at(full, m)) << "MCU " << m;
}

TEST(JpegDecoderCore, AScanWhoseLastRestartMarkerIsBehindItEndsWhereItsDataDoes)
{
    // 64 x 8 grey, one block per restart interval: blocks 0 and 1 have their data (a DC of 0 and an end of
    // block), each closed by a restart marker; the six intervals after them have none, nor a marker.
    const std::vector<unsigned char> block = bits({{0, 1}, {0, 2}});
    std::vector<unsigned char> scan = block;
    scan.insert(scan.end(), {0xFF, 0xD0});
    scan.insert(scan.end(), block.begin(), block.end());
    scan.insert(scan.end(), {0xFF, 0xD1});
    std::vector<unsigned char> file = greyFile(64, 8, false, {scan});
    // A scan header for one component is 10 bytes from its FF, so stepping back from the data
    // lands on the marker, where the restart interval segment has to go in.
    const size_t sos = firstScanData(file) - 10;
    // A restart interval segment: its length is 4 and the last two bytes set an interval of one
    // MCU, which for this grey file is one block.
    const unsigned char dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    file.insert(file.begin() + long(sos), dri, dri + sizeof(dri));

    JpgDecodedFrame frame;
    ASSERT_TRUE(decode(file, frame));
    ASSERT_EQ(frame.width, 64u);
    // Two decoded blocks cover pixels 0 to 15 at 128. The other six keep the buffer's zeros: the
    // decode still succeeds, but it must not repeat earlier samples or fill in grey.
    for (unsigned int x = 0; x < 64; ++x)
        for (unsigned int y = 0; y < 8; ++y)
            ASSERT_EQ(frame.pixels[y * frame.rowByteSize + x * 3], x < 16 ? 128 : 0) << x << ", " << y;
}
