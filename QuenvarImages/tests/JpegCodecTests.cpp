/*
 * Drives the JPEG encoder and decoder end to end: a generated pattern is wrapped in an image view,
 * encoded to a file in memory, decoded again, and judged by signal-to-noise ratio or byte for
 * byte. Several tests read or patch header bytes of a freshly encoded file at fixed offsets, so
 * they depend on the encoder keeping its header layout. Log messages are collected by a capture
 * object that has to exist before the decode it listens to. One test passes the files to an
 * external decoder, and another sends 8-bit and half-float pixels through the HDR encoder and
 * back.
 */
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/hdr/HdrEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>

#include "FileBytes.h"
#include "ImageLogCapture.h"
#include "JpegTestImages.h"

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using qvImages::JpgCompressionSettings;
using qvImages::JpgEncoder;
using qvImagesTests::ImageLogCapture;
using qvImagesTests::viewOf;

namespace
{
    qvImages::AlignmentDescriptor alignment(bool convertToRgb, int alphaMode = 0)
    {
        qvImages::AlignmentDescriptor d{};
        d.rowAlignment = 1;
        d.pixelAlignment = 1;
        d.alphaMode = alphaMode;
        d.convertToRgb = convertToRgb;
        return d;
    }

    // Pairs a pattern with a view that reads its samples as packed RGB8. The view is built from
    // the address of the samples, so pattern must stay declared before view: members are
    // initialised in declaration order.
    struct RgbImage
    {
        jpegTest::Pattern pattern;
        qvImages::ImageView view;
        explicit RgbImage(unsigned int w, unsigned int h)
            : pattern(w, h, 4),
              view(qvMemory::BufferView<unsigned char>(pattern.samples.data(), pattern.samples.size()), w, h, 1,
                   qvImages::RGB8, 3, w * 3, w * h * 3)
        {
        }
    };

    // Sums the squared differences of the three colour bytes of the visible pixels and passes the
    // sum on with the sample count, 3 * width * height. Pitch is the byte distance between rows
    // and stride the one between pixels, so padding is stepped over and never measured.
    double rgbPsnr(const jpegTest::Pattern& p, const unsigned char* rgb, size_t pitch, size_t stride)
    {
        double error = 0;
        for (unsigned int y = 0; y < p.height; ++y)
            for (unsigned int x = 0; x < p.width; ++x)
                for (unsigned int c = 0; c < 3; ++c)
                {
                    const double d = rgb[y * pitch + x * stride + c] - p.at(x, y, c);
                    error += d * d;
                }
        return jpegTest::psnr(error, 3.0 * p.width * p.height);
    }

}

// For RGB8 input, subsampling 1, 2 and 3 give 4:4:4, 4:2:2 and 4:2:0; both 0 and the out-of-range
// 17 are expected to end as 4:4:4.
TEST(JpegCodec, EncodingChoosesTheSubsamplingAndConverts)
{
    RgbImage image(37, 21);
    struct Case
    {
        int subsampling;
        // Luma sampling factors as the frame header stores them, horizontal in the high four bits
        // and vertical in the low four: 0x21 is two across and one down.
        unsigned char samplingByte;
    };
    for (const Case c : {Case{0, 0x11}, Case{1, 0x11}, Case{2, 0x21}, Case{3, 0x22}, Case{17, 0x11}})
    {
        JpgCompressionSettings settings;
        settings.subsampling = c.subsampling;
        qvMemory::Buffer file = JpgEncoder::encode(image.view, settings);
        // Headers take bytes 0 to 645 and the end marker two more, 648 in all, so a larger file
        // holds entropy-coded data. The check also guards the read of byte 624, the first
        // component's sampling factors.
        ASSERT_GT(file.getSize(), 648u) << c.subsampling;
        EXPECT_EQ(file[624], c.samplingByte) << c.subsampling;
        ASSERT_TRUE(JpgEncoder::canDecode(viewOf(file)));
        const qvImages::Image rgb = JpgEncoder::decode(viewOf(file), alignment(true));
        ASSERT_EQ(rgb.getFormat(), qvImages::RGB8);
        ASSERT_EQ(rgb.getWidth(0), 37u);
        ASSERT_EQ(rgb.getHeight(0), 21u);
        // The conversions on both sides and chroma subsampling cost more on this noisy pattern than the codec.
        EXPECT_GE(rgbPsnr(image.pattern, rgb.getDataPtr(), rgb.getRowByteSize(0), rgb.getPixelByteSize()),
                  c.samplingByte == 0x11 ? 35.0 : 28.0)
            << c.subsampling;
    }

    // Subsampling 0 follows a YUV420 input.
    qvImages::AlignmentDescriptor layout = alignment(false);
    const qvImages::Image yuv420 = qvImages::ConversionUtils::convertImage(image.view, qvImages::YUV420, layout);
    ASSERT_EQ(yuv420.getFormat(), qvImages::YUV420);
    qvMemory::Buffer file = JpgEncoder::encode(qvImages::ImageView(yuv420), JpgCompressionSettings());
    ASSERT_GT(file.getSize(), 648u);
    EXPECT_EQ(file[624], 0x22);
}

TEST(JpegCodec, EncodingRefusesWhatItCannotCode)
{
    unsigned char block[8] = {};
    // Eight bytes are exactly one 4 x 4 BC1 block, so the data suffices and only the
    // block-compressed format is left to refuse.
    const qvImages::ImageView bc1(qvMemory::BufferView<unsigned char>(block, 8), 4, 4, 1, qvImages::BC1, 8, 0, 0);
    EXPECT_TRUE(JpgEncoder::encode(bc1, JpgCompressionSettings()).empty());
    const qvImages::ImageView empty(qvMemory::BufferView<unsigned char>(block, 8), 0, 4, 1, qvImages::RGB8, 3, 0, 0);
    EXPECT_TRUE(JpgEncoder::encode(empty, JpgCompressionSettings()).empty());
    EXPECT_TRUE(JpgEncoder::encode(qvImages::ImageView(), JpgCompressionSettings()).empty());
    // A description larger than its bytes is not read past.
    const qvImages::ImageView lying(qvMemory::BufferView<unsigned char>(block, 8), 64, 64, 1, qvImages::YUV444, 3, 0, 0);
    // 64 x 64 pixels of 3 bytes would need 12288 bytes; the view holds 8.
    EXPECT_TRUE(JpgEncoder::encode(lying, JpgCompressionSettings()).empty());
}

TEST(JpegCodec, DecodingRecognitionAndOutputFormats)
{
    RgbImage image(20, 12);
    qvMemory::Buffer file = JpgEncoder::encode(image.view, JpgCompressionSettings());
    std::vector<unsigned char> bytes(file.begin(), file.end());

    // Starts with FF D8 and ends with FF D9, which shows that the start and end markers alone do
    // not make a file recognisable.
    std::vector<unsigned char> eleven = {0xFF, 0xD8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xD9};
    EXPECT_FALSE(JpgEncoder::canDecode(viewOf(eleven)));
    std::vector<unsigned char> trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(JpgEncoder::canDecode(viewOf(trailing)));
    EXPECT_EQ(JpgEncoder::decode(viewOf(trailing), alignment(true)).getMipCount(), 0u);

    struct Case
    {
        bool convertToRgb;
        int alphaMode;
        qvImages::PIXEL_FORMAT format;
    };
    // When converting to RGB, alpha mode 2 adds an alpha channel while 0 and 1 do not. Without the
    // conversion the mode does not affect the format, as the last case shows.
    const Case cases[] = {{true, 2, qvImages::RGBA8},
                          {true, 0, qvImages::RGB8},
                          {true, 1, qvImages::RGB8},
                          {false, 2, qvImages::YUV444}};
    for (const Case& c : cases)
    {
        const qvImages::Image decoded = JpgEncoder::decode(viewOf(bytes), alignment(c.convertToRgb, c.alphaMode));
        EXPECT_EQ(decoded.getFormat(), c.format);
        EXPECT_EQ(decoded.getWidth(0), 20u);
    }

    // Through the composite decoder too.
    const qvImages::Image composite = qvImages::CompositeEncoder::decode(viewOf(bytes), alignment(false));
    EXPECT_EQ(composite.getFormat(), qvImages::YUV444);
}

// The expected texts follow from U being looked up as id 2 and V as id 3. With ids 0, 1, 2 the
// third component answers for U and V stays 0x0; with 82, 71, 66 neither is found. In the 4:4:0
// case luma is 1x2 and chroma 1x1, and their ratio, 1x2, is what gets reported.
TEST(JpegCodec, SubsamplingMessages)
{
    RgbImage image(16, 16);
    qvMemory::Buffer file = JpgEncoder::encode(image.view, JpgCompressionSettings());
    struct Case
    {
        const char* name;
        unsigned char ids[3];
        unsigned char samplings[3];
        const char* message;
    };
    const Case cases[] = {
        {"ids 0 1 2", {0, 1, 2}, {0x11, 0x11, 0x11},
         "Found out different subsampling pattern for U (1x1) and V (0x0). This is not supported yet, aborting."},
        {"ids 82 71 66", {82, 71, 66}, {0x11, 0x11, 0x11},
         "Found out unknown subsampling parameters for U (0x0) and / or V (0x0). This is not supported yet, aborting."},
        {"4:4:0", {1, 2, 3}, {0x12, 0x11, 0x11},
         "Found out unknown subsampling parameters for U (1x2) and / or V (1x2). This is not supported yet, aborting."},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes(file.begin(), file.end());
        for (int i = 0; i < 3; ++i)
        {
            // Frame header entries take three bytes per component from byte 623 (id, sampling
            // factors, quantisation table), scan header entries two from byte 637 (id, Huffman
            // tables). The id must change in both, or the scan would name a component the frame
            // lacks and the decode could fail for that reason instead. For i = 2 these are bytes
            // 629, 630 and 641.
            bytes[623 + 3 * i] = c.ids[i];
            bytes[624 + 3 * i] = c.samplings[i];
            bytes[637 + 2 * i] = c.ids[i];
        }
        ImageLogCapture scope;
        const qvImages::Image decoded = JpgEncoder::decode(viewOf(bytes), alignment(true));
        EXPECT_EQ(decoded.getMipCount(), 0u) << c.name;
        ASSERT_EQ(scope.logger().entries.size(), 1u) << c.name;
        EXPECT_EQ(scope.logger().entries[0].message, c.message);
        EXPECT_EQ(scope.logger().entries[0].source, "JpgEncoder");
    }

    // Four components are refused with a message instead of decoding as grey.
    std::vector<unsigned char> cmyk(file.begin(), file.end());
    // Byte 622 is the frame header's component count. The segment keeps its length for three
    // components, so the expected message also shows that the count is judged ahead of the missing
    // fourth entry.
    cmyk[622] = 4;
    ImageLogCapture scope;
    EXPECT_EQ(JpgEncoder::decode(viewOf(cmyk), alignment(false)).getMipCount(), 0u);
    ASSERT_EQ(scope.logger().entries.size(), 1u);
    EXPECT_EQ(scope.logger().entries[0].message, "Four-component (CMYK) images are not supported.");
}

TEST(JpegCodec, ReferenceDecoderReadsTheFiles)
{
    // Checked against the reference command-line decoder where it is installed.
    if (!std::ifstream("/usr/bin/djpeg").good() || std::getenv("WINEPREFIX") != nullptr)
        GTEST_SKIP() << "djpeg is not installed";
    RgbImage image(45, 29);
    for (int subsampling : {1, 2, 3})
    {
        JpgCompressionSettings settings;
        settings.subsampling = subsampling;
        qvMemory::Buffer file = JpgEncoder::encode(image.view, settings);
        const std::string jpeg = ::testing::TempDir() + "qv_djpeg_input.jpg";
        const std::string ppm = ::testing::TempDir() + "qv_djpeg_output.ppm";
        // The stream is a temporary destroyed at the end of this statement, which flushes and
        // closes the file before djpeg opens it.
        std::ofstream(jpeg, std::ios::binary).write(reinterpret_cast<const char*>(file.getData()),
                                                    static_cast<std::streamsize>(file.getSize()));
        ASSERT_EQ(std::system(("/usr/bin/djpeg -pnm -outfile " + ppm + " " + jpeg).c_str()), 0);
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        unsigned int w = 0, h = 0, maxValue = 0;
        in >> magic >> w >> h >> maxValue;
        // A P6 header ends with one whitespace byte after the maximum value, and the extraction
        // above leaves it in the stream. If it were not taken out here, the pixels would shift by
        // one byte and the size check would fail.
        in.get();
        std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(rgb.size(), 3u * w * h);
        EXPECT_GE(rgbPsnr(image.pattern, rgb.data(), w * 3, 3), subsampling == 1 ? 35.0 : 28.0) << subsampling;
        std::remove(jpeg.c_str());
        std::remove(ppm.c_str());
    }
}

TEST(HdrCodecConversions, EightBitAndHalfSourcesAndTheCompositeDecoder)
{
    // Nine pixels of three bytes: byte 0 is the red of pixel 0, byte 4 the green of pixel 1. The
    // decoded floats are checked at the same indices.
    unsigned char rgb[3 * 9] = {};
    rgb[0] = 255;
    rgb[4] = 255;
    const qvImages::ImageView rgbView(qvMemory::BufferView<unsigned char>(rgb, sizeof(rgb)), 9, 1, 1, qvImages::RGB8, 3,
                                      27, 27);
    qvMemory::Buffer file = qvImages::HdrEncoder::encode(rgbView);
    ASSERT_FALSE(file.empty());
    const qvImages::Image decoded = qvImages::CompositeEncoder::decode(viewOf(file), alignment(false));
    ASSERT_EQ(decoded.getFormat(), qvImages::RGB32F);
    float first[6];
    std::memcpy(first, decoded.getDataPtr(), sizeof(first));
    // A byte of 255 becomes 1.0 before the RGBE conversion.
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], 0.0f);
    EXPECT_EQ(first[4], 1.0f);

    // Half floats 1.0 (0x3C00), 0.5 (0x3800), 2.0 (0x4000) and an ignored alpha.
    const unsigned short halves[4] = {0x3C00, 0x3800, 0x4000, 0x1234};
    const qvImages::ImageView halfView(
        qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<unsigned short*>(halves)), 8), 1,
        1, 1, qvImages::RGBA16F, 8, 8, 8);
    qvMemory::Buffer halfFile = qvImages::HdrEncoder::encode(halfView);
    const qvImages::Image halfDecoded = qvImages::HdrEncoder::decode(viewOf(halfFile), alignment(false));
    ASSERT_EQ(halfDecoded.getWidth(0), 1u);
    float values[3];
    std::memcpy(values, halfDecoded.getDataPtr(), sizeof(values));
    // RGBE stores three 8-bit mantissas under one exponent chosen by the largest value. For 2.0
    // the step is 1/64, so the mantissas are 64, 32 and 128 and the values return exactly, which
    // is why floats can be compared for equality here.
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(values[2], 2.0f);
}

// Decoding to RGB gives the converter's image of the YUV decode, byte for byte and with its layout, whether
// the frame is converted in its own buffer (4:4:4 of whole blocks, unpadded), from a strip of one MCU row
// (4:2:2 and 4:2:0) or by the converter into a new one.
TEST(JpegCodec, RgbDecodeIsTheConvertedYuvDecode)
{
    struct Case
    {
        unsigned int width, height, rowAlignment, pixelAlignment;
        int subsampling;
    };
    // Columns are width, height, row alignment, pixel alignment and subsampling. 60 and 28 leave a
    // partly filled block in one direction, 40 pixels make 120 bytes, which is no multiple of the
    // 16 asked for, and 17 x 1 and 1 x 16 are a single row and column.
    const Case cases[] = {{64, 32, 1, 1, 1},  {64, 32, 4, 1, 1},  {64, 32, 1, 4, 1},  {60, 32, 1, 1, 1},
                          {64, 28, 1, 1, 1},  {40, 24, 16, 1, 1}, {64, 32, 1, 1, 2},  {37, 21, 4, 1, 2},
                          {37, 21, 1, 2, 2},  {33, 8, 1, 1, 2},   {64, 32, 1, 1, 3},  {37, 21, 8, 1, 3},
                          {45, 17, 1, 4, 3},  {17, 1, 1, 1, 3},   {1, 16, 1, 1, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " rows " << c.rowAlignment << " pixels "
                                          << c.pixelAlignment << " subsampling " << c.subsampling);
        RgbImage image(c.width, c.height);
        JpgCompressionSettings settings;
        settings.subsampling = c.subsampling;
        qvMemory::Buffer file = JpgEncoder::encode(image.view, settings);
        qvImages::AlignmentDescriptor layout = alignment(true);
        layout.rowAlignment = c.rowAlignment;
        layout.pixelAlignment = c.pixelAlignment;
        const qvImages::Image rgb = JpgEncoder::decode(viewOf(file), layout);
        // Only this flag differs between the two decodes. It stays false for the converter below,
        // which takes its target format as an explicit argument.
        layout.convertToRgb = false;
        const qvImages::Image yuv = JpgEncoder::decode(viewOf(file), layout);
        ASSERT_EQ(yuv.getFormat(), c.subsampling == 1 ? qvImages::YUV444 : (c.subsampling == 2 ? qvImages::YUV422 : qvImages::YUV420));
        const qvImages::Image expected = qvImages::ConversionUtils::convertImage(qvImages::ImageView(yuv), qvImages::RGB8, layout);
        ASSERT_EQ(rgb.getFormat(), qvImages::RGB8);
        EXPECT_EQ(rgb.getPixelByteSize(), expected.getPixelByteSize());
        EXPECT_EQ(rgb.getRowByteSize(0), expected.getRowByteSize(0));
        ASSERT_EQ(rgb.getDataByteSize(), expected.getDataByteSize());
        EXPECT_EQ(std::memcmp(rgb.getDataPtr(), expected.getDataPtr(), expected.getDataByteSize()), 0);
        // Equality would also hold if both routes shared a mistake, so the result is measured
        // against the source pattern as well.
        EXPECT_GT(rgbPsnr(image.pattern, rgb.getDataPtr(), rgb.getRowByteSize(0), rgb.getPixelByteSize()),
                  c.subsampling == 1 ? 30.0 : 24.0);
    }
}

// RGB8 coded at 4:4:4 is converted by the encoder row by row; the file is the one coded from the converter's
// YUV image, byte for byte, for partial blocks and padded pixels too.
TEST(JpegCodec, RgbEncodeIsTheEncodeOfTheConvertedYuv)
{
    struct Case
    {
        unsigned int width, height, pixelByteSize;
    };
    const Case cases[] = {{37, 21, 3}, {64, 32, 3}, {8, 1, 3}, {1, 9, 3}, {40, 17, 4}, {23, 8, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " pixel " << c.pixelByteSize);
        const jpegTest::Pattern pattern(c.width, c.height, 9);
        // All bytes start as 0x5A and only the first three of a pixel are overwritten. With 4-byte
        // pixels the padding keeps that nonzero value, so an encoder that took it for a sample
        // would produce a different file.
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * c.pixelByteSize, 0x5A);
        for (unsigned int i = 0; i < c.width * c.height; ++i)
            std::memcpy(&pixels[i * c.pixelByteSize], &pattern.samples[i * 3], 3);
        const qvImages::ImageView rgb(viewOf(pixels), c.width, c.height, 1, qvImages::RGB8, c.pixelByteSize,
                                      c.width * c.pixelByteSize, static_cast<unsigned int>(pixels.size()));
        const qvImages::Image yuv = qvImages::ConversionUtils::convertImage(rgb, qvImages::YUV444, alignment(true));
        ASSERT_EQ(yuv.getFormat(), qvImages::YUV444);
        qvMemory::Buffer expected = JpgEncoder::encode(qvImages::ImageView(yuv), JpgCompressionSettings());
        qvMemory::Buffer file = JpgEncoder::encode(rgb, JpgCompressionSettings());
        // Two empty buffers would compare equal, so this first establishes that a real file was
        // coded.
        ASSERT_GT(expected.getSize(), 648u);
        ASSERT_EQ(file.getSize(), expected.getSize());
        EXPECT_EQ(std::memcmp(file.getData(), expected.getData(), file.getSize()), 0);
    }
}
