/*
 * Tests the Radiance HDR codec from its smallest parts up to whole files: the float to RGBE
 * conversion, the run-length packets of one colour plane, the text header, and then encoding and
 * decoding of complete images. Expected bytes are written out by hand, so an error that the
 * encoder and decoder share would still show. Broken files are built by joining a header string to
 * raw scan line bytes, and an ImageLogCapture alive during the call collects the messages that a
 * refusal must leave.
 */
#include <QuenvarImages/LogManager.h>
#include <QuenvarImages/hdr/HdrEncoder.h>
#include <QuenvarImages/hdr/HdrHeader.h>

#include "FileBytes.h"
#include "FixtureFiles.h"
#include "ImageLogCapture.h"

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using qvImages::HdrEncoder;
using qvImages::HdrHeader;
using qvImagesTests::ImageLogCapture;
using qvImagesTests::viewOf;

namespace
{
    // With the default alignments of 1 neither pixels nor rows are padded; the fields not named
    // here are zeroed by the braces.
    qvImages::AlignmentDescriptor layout(int alphaMode, unsigned int row = 1, unsigned int pixel = 1)
    {
        qvImages::AlignmentDescriptor d{};
        d.rowAlignment = row;
        d.pixelAlignment = pixel;
        d.alphaMode = alphaMode;
        return d;
    }

    // Joins the text and the binary part with nothing between them, so the header string must
    // bring its own blank line and the newline after the resolution.
    std::vector<unsigned char> fileOf(const std::string& header, std::vector<unsigned char> lines)
    {
        std::vector<unsigned char> file(header.begin(), header.end());
        file.insert(file.end(), lines.begin(), lines.end());
        return file;
    }

    // Reads float component c of a pixel in level 0. It steps by the image's own row and pixel
    // sizes, because padding can make them larger than the components need, and copies the bytes
    // out so that the address needs no float alignment.
    float pixelAt(const qvImages::Image& image, unsigned int x, unsigned int y, unsigned int c)
    {
        float v;
        std::memcpy(&v, image.getDataPtr() + y * image.getRowByteSize(0) + x * image.getPixelByteSize() + 4 * c, 4);
        return v;
    }
}

TEST(HdrCodec, GoldenHeaderAndScanLineMarker)
{
    // The first pixel's largest component is 1.0 = 0.5 * 2^1, so the shared exponent byte is 128 +
    // 1 = 129 and the mantissas are 0.5, 0.25 and 0.125 times 256: 128, 64, 32. The black pixel
    // becomes four zero bytes.
    std::vector<float> pixels = {1.0f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f};
    const qvImages::ImageView view(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(pixels.data()), 24),
                                   2, 1, 1, qvImages::RGB32F, 12, 24, 24);
    qvMemory::Buffer file = HdrEncoder::encode(view);
    const std::string header = "#?RADIANCE\nGAMMA=1.000000\nEXPOSURE=1.000000\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n";
    ASSERT_GT(file.getSize(), header.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getData()), header.size()), header);
    // Two pixels are below the run-length width range: written flat.
    const unsigned char flat[8] = {128, 64, 32, 129, 0, 0, 0, 0};
    // The exact size matters: two pixels of four bytes follow the header with no marker before
    // them.
    ASSERT_EQ(file.getSize(), header.size() + 8);
    EXPECT_EQ(0, std::memcmp(file.getData() + header.size(), flat, 8));

    // From 8 pixels on, lines are run-length encoded with the marker 2, 2, W >> 8, W & 255.
    std::vector<float> wide(300 * 3, 0.5f);
    // 300 pixels of 12 bytes make a row of 3600 bytes, and with one row the slice has the same
    // size.
    const qvImages::ImageView wideView(
        qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(wide.data()), wide.size() * 4), 300, 1, 1,
        qvImages::RGB32F, 12, 3600, 3600);
    qvMemory::Buffer wideFile = HdrEncoder::encode(wideView);
    const std::string wideHeader = "#?RADIANCE\nGAMMA=1.000000\nEXPOSURE=1.000000\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 300\n";
    ASSERT_GT(wideFile.getSize(), wideHeader.size() + 4);
    const unsigned char* line = wideFile.getData() + wideHeader.size();
    EXPECT_EQ(line[0], 2);
    EXPECT_EQ(line[1], 2);
    // The width needs both marker bytes: 300 = 1 * 256 + 44.
    EXPECT_EQ(line[2], 1);
    EXPECT_EQ(line[3], 44);
}

TEST(HdrCodec, PixelConversions)
{
    struct Case
    {
        float r, g, b;
        unsigned char expected[4];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-33 is about 2^-110, which the exponent byte could still hold, so its zero result pins a
    // cutoff for tiny colours and not a limit of the format. In the third row the clamped
    // components take no part in choosing the exponent: 1.0 alone gives 129.
    const Case cases[] = {
        {1.0f, 0.5f, 0.25f, {128, 64, 32, 129}},
        {1e-33f, 1e-34f, 0.0f, {0, 0, 0, 0}},
        // Negative components and NaN count as 0.
        {-4.0f, 1.0f, nan, {0, 128, 0, 129}},
        {nan, nan, nan, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        unsigned char rgbe[4];
        HdrEncoder::floatToRgbe(c.r, c.g, c.b, rgbe);
        EXPECT_EQ(std::vector<unsigned char>(rgbe, rgbe + 4), std::vector<unsigned char>(c.expected, c.expected + 4));
    }
    // Decoding is mantissa / 256 * 2^(exponent - 128), so 128 under 129 gives 0.5 * 2 = 1.0. The
    // exact comparisons would fail if half a step were added to the mantissa.
    const unsigned char bytes[4] = {128, 64, 32, 129};
    float rgb[3];
    HdrEncoder::rgbeToFloat(bytes, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.5f);
    EXPECT_EQ(rgb[2], 0.25f);
    // An exponent byte of 0 means black whatever the mantissas hold.
    const unsigned char zeroExponent[4] = {200, 10, 3, 0};
    HdrEncoder::rgbeToFloat(zeroExponent, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);

    // Round trips keep about 1% of the largest component.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> mantissa(0.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-20, 20);
    for (int i = 0; i < 1000; ++i)
    {
        // Scales from 2^-20 to 2^20 move the exponent byte well to both sides of 128. The
        // generator's fixed seed keeps the values the same on each run with a given standard
        // library.
        const float scale = std::ldexp(1.0f, exponent(random));
        const float in[3] = {mantissa(random) * scale, mantissa(random) * scale, mantissa(random) * scale};
        unsigned char e[4];
        HdrEncoder::floatToRgbe(in[0], in[1], in[2], e);
        HdrEncoder::rgbeToFloat(e, rgb);
        const float largest = std::max(in[0], std::max(in[1], in[2]));
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(rgb[c], in[c], largest / 100) << i;
    }
}

// A packet starts with a count byte. Above 128 it is a run of count - 128 copies of the next byte;
// otherwise that many literal bytes follow. The encoder is held to exact output here, including
// how it splits long input.
TEST(HdrCodec, ComponentStreamPackets)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> input;
        std::vector<unsigned char> expected;
    };
    // Alternating 0 and 1 never gives two equal neighbours, so the encoder finds no run in these
    // 300 bytes.
    std::vector<unsigned char> differing(300);
    for (size_t i = 0; i < differing.size(); ++i)
        differing[i] = static_cast<unsigned char>(i % 2);
    std::vector<unsigned char> literals;
    // Literal packets are filled to 127 bytes, so 300 bytes split into 127 + 127 + 46, starting at
    // 0, 127 and 254.
    for (size_t start : {0u, 127u, 254u})
    {
        const size_t n = start == 254 ? 46 : 127;
        literals.push_back(static_cast<unsigned char>(n));
        literals.insert(literals.end(), differing.begin() + start, differing.begin() + start + n);
    }
    // 300 equal bytes split the same way: 255 is a run of 127, twice, and 174 is a run of the
    // remaining 46. Two equal bytes are already enough for a run, as 130, 3 shows for the closing
    // pair of 1 2 3 3.
    const Case cases[] = {
        {"300 equal", std::vector<unsigned char>(300, 9), {255, 9, 255, 9, 174, 9}},
        {"300 differing", differing, literals},
        {"1 2 3 3", {1, 2, 3, 3}, {2, 1, 2, 130, 3}},
        {"run then literal", {5, 5, 5, 6, 7}, {131, 5, 2, 6, 7}},
        {"single", {4}, {1, 4}},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> out;
        HdrEncoder::encodeComponentStream(c.input.data(), c.input.size(), out);
        EXPECT_EQ(out, c.expected) << c.name;
        // Decoding the same bytes as all four planes gives the input back.
        std::vector<unsigned char> line;
        // decodeScanLine reads four planes one after another and returns the number of bytes it
        // consumed. It is given no 2, 2 marker, so it starts at the first packet.
        for (int plane = 0; plane < 4; ++plane)
            line.insert(line.end(), out.begin(), out.end());
        std::vector<unsigned char> scratch(c.input.size() * 4);
        EXPECT_EQ(HdrEncoder::decodeScanLine(line.data(), line.size(), static_cast<unsigned int>(c.input.size()),
                                             scratch.data()),
                  line.size())
            << c.name;
        // The scratch buffer holds the planes one after another, not interleaved pixels, so its
        // first input-size bytes are the whole first plane.
        EXPECT_EQ(std::vector<unsigned char>(scratch.begin(), scratch.begin() + c.input.size()), c.input) << c.name;
    }
}

TEST(HdrCodec, RoundTripsAndOrientation)
{
    // Width 3 is written flat, 8 is the narrowest run-length line, and 300 needs both marker bytes
    // and several packets in a plane.
    for (unsigned int width : {3u, 8u, 300u})
    {
        const unsigned int height = 5;
        std::vector<float> pixels(width * height * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<float>((i * 7919) % 1000) / 64.0f;
        const qvImages::ImageView view(
            qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(pixels.data()), pixels.size() * 4), width,
            height, 1, qvImages::RGBA32F, 16, width * 16, width * height * 16);
        qvMemory::Buffer file = HdrEncoder::encode(view);
        ASSERT_TRUE(HdrEncoder::canDecode(viewOf(file)));
        for (int alphaMode : {0, 1, 2})
        {
            const qvImages::Image image = HdrEncoder::decode(viewOf(file), layout(alphaMode, 64, 8));
            ASSERT_EQ(image.getFormat(), alphaMode == 2 ? qvImages::RGBA32F : qvImages::RGB32F);
            ASSERT_EQ(image.getWidth(0), width);
            ASSERT_EQ(image.getHeight(0), height);
            // Both formats take 16 bytes here: the 12 bytes of RGB32F are rounded up to the pixel
            // alignment of 8, and the 16 of RGBA32F already fit it.
            EXPECT_EQ(image.getPixelByteSize(), 16u);
            EXPECT_EQ(image.getRowByteSize(0) % 64, 0u);
            for (unsigned int y = 0; y < height; ++y)
                for (unsigned int x = 0; x < width; ++x)
                {
                    const float* in = &pixels[(y * width + x) * 4];
                    const float largest = std::max(in[0], std::max(in[1], in[2]));
                    for (unsigned int c = 0; c < 3; ++c)
                        ASSERT_NEAR(pixelAt(image, x, y, c), in[c], largest / 100 + 1e-6f);
                    if (alphaMode == 2)
                    {
                        // RGBE stores no alpha, so the decoder fills in 1.0 and the input's fourth
                        // component is lost.
                        ASSERT_EQ(pixelAt(image, x, y, 3), 1.0f);
                    }
                }
        }
    }

    // "+Y +X": the first scan line is the bottom row; "+X -Y": scan lines are columns from the left.
    const unsigned char a[4] = {128, 0, 0, 129}, b[4] = {0, 128, 0, 129}, c[4] = {0, 0, 128, 129}, d[4] = {128, 128, 128, 129};
    std::vector<unsigned char> lines;
    for (const unsigned char* p : {a, b, c, d})
        lines.insert(lines.end(), p, p + 4);
    struct Orientation
    {
        const char* resolution;
        unsigned int width, height;
        // Which of a, b, c, d (0..3) lands at (0,0), (1,0), (0,1), (1,1).
        int expected[4];
    };
    // The axis named first steps from scan line to scan line, the second along a line. For "-X 2
    // +Y 2" the first line is the right column read upwards: a lands at (1,1) and b at (1,0), then
    // c at (0,1) and d at (0,0). The last row has a single image row, so its two entries for y = 1
    // are -1 and get skipped.
    const Orientation orientations[] = {
        {"-Y 2 +X 2", 2, 2, {0, 1, 2, 3}},
        {"+Y 2 +X 2", 2, 2, {2, 3, 0, 1}},
        {"-Y 2 -X 2", 2, 2, {1, 0, 3, 2}},
        {"+X 2 -Y 2", 2, 2, {0, 2, 1, 3}},
        {"-X 2 +Y 2", 2, 2, {3, 1, 2, 0}},
        {"-Y 1 +X 4", 4, 1, {0, 1, -1, -1}},
    };
    for (const Orientation& o : orientations)
    {
        std::vector<unsigned char> file = fileOf(std::string("#?RGBE\n\n") + o.resolution + "\n", lines);
        const qvImages::Image image = HdrEncoder::decode(viewOf(file), layout(0));
        ASSERT_EQ(image.getWidth(0), o.width) << o.resolution;
        ASSERT_EQ(image.getHeight(0), o.height) << o.resolution;
        for (int i = 0; i < 4; ++i)
        {
            if (o.expected[i] < 0)
                continue;
            // Bit 0 of i is the column and bit 1 the row, matching the order of the expected
            // array.
            const unsigned int x = i & 1, y = i >> 1;
            const unsigned char* source = o.expected[i] == 0 ? a : (o.expected[i] == 1 ? b : (o.expected[i] == 2 ? c : d));
            for (unsigned int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(pixelAt(image, x, y, ch), source[ch] == 128 ? 1.0f : 0.0f) << o.resolution << " pixel " << i;
        }
    }
}

TEST(HdrCodec, HeaderParsing)
{
    HdrHeader header;
    // Repeated exposures multiply, 2 * 3 = 6. The FORMAT line ends in a carriage return, so it
    // does not match the XYZE name and the format stays RGBE. The unknown line "other" is passed
    // over.
    const std::string text = "GAMMA=2.2\nEXPOSURE=2\nEXPOSURE=3\nFORMAT=32-bit_rle_xyze\r\nother\n\n+X 7 -Y 9\n";
    ASSERT_TRUE(header.parse(text.data(), text.size()));
    EXPECT_FLOAT_EQ(header.gamma, 2.2f);
    EXPECT_FLOAT_EQ(header.exposure, 6.0f);
    // The carriage return belongs to the value.
    EXPECT_EQ(header.dataFormat, qvImages::RGBE);
    EXPECT_EQ(header.firstAxis, qvImages::PLUS_X);
    EXPECT_EQ(header.firstSize, 7u);
    EXPECT_EQ(header.secondAxis, qvImages::MINUS_Y);
    EXPECT_EQ(header.secondSize, 9u);
    // The scan lines begin right after the resolution line's newline, which here is the end of the
    // text.
    EXPECT_EQ(header.dataOffset, text.size());

    const std::string xyze = "FORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n";
    ASSERT_TRUE(header.parse(xyze.data(), xyze.size()));
    EXPECT_EQ(header.dataFormat, qvImages::XYZE);
    EXPECT_EQ(HdrHeader::parseAxis("+Y", 2), qvImages::PLUS_Y);
    // An axis is exactly a sign and a letter, so a trailing space is refused.
    EXPECT_EQ(HdrHeader::parseAxis("+Y ", 3), qvImages::NONE);
    EXPECT_EQ(HdrHeader::parseAxis("*Y", 2), qvImages::NONE);

    // canDecode wants at least 18 bytes as well as a signature: a correct signature in 17 bytes
    // fails, and the other signature in 18 passes.
    std::vector<unsigned char> short17(17, ' ');
    std::memcpy(short17.data(), "#?RADIANCE\n", 11);
    EXPECT_FALSE(HdrEncoder::canDecode(viewOf(short17)));
    std::vector<unsigned char> rgbe18(18, ' ');
    std::memcpy(rgbe18.data(), "#?RGBE\n", 7);
    EXPECT_TRUE(HdrEncoder::canDecode(viewOf(rgbe18)));
}

TEST(HdrCodec, RefusesBadFilesWithAMessage)
{
    // A valid line for width 8: the marker 2, 2, 0, 8, then one run of 8 (136 = 128 + 8) for each
    // plane, with red 1, green 2, blue 3 and exponent 130. Cases using it are therefore broken by
    // their header or by a cut.
    std::vector<unsigned char> line = {2, 2, 0, 8, 136, 1, 136, 2, 136, 3, 136, 130};
    struct Case
    {
        const char* name;
        std::string header;
        std::vector<unsigned char> data;
    };
    // The 70000-wide case brings the full 280000 bytes of a flat line, so lack of data is not what
    // refuses it. The last case claims far more pixels than 32-bit sizes can count.
    const Case cases[] = {
        {"no resolution line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8", {}},
        {"no header end", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n-Y 1 +X 8\n", {}},
        {"two Y axes", "#?RADIANCE\n\n-Y 1 +Y 8\n", line},
        {"zero width", "#?RADIANCE\n\n-Y 1 +X 0\n", line},
        {"marker width differs", "#?RADIANCE\n\n-Y 1 +X 9\n", line},
        {"missing scan lines", "#?RADIANCE\n\n-Y 3 +X 8\n", line},
        {"truncated run-length line", "#?RADIANCE\n\n-Y 1 +X 8\n", std::vector<unsigned char>(line.begin(), line.end() - 1)},
        {"truncated flat line", "#?RADIANCE\n\n-Y 1 +X 3\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"width beyond the marker", "#?RADIANCE\n\n-Y 1 +X 70000\n", std::vector<unsigned char>(70000 * 4, 1)},
        {"huge claimed size", "#?RADIANCE\n\n-Y 2000000000 +X 65535\n", line},
    };
    for (const Case& c : cases)
    {
        ImageLogCapture scope;
        std::vector<unsigned char> file = fileOf(c.header, c.data);
        while (file.size() < 18)
            file.push_back(0);
        const qvImages::Image image = HdrEncoder::decode(viewOf(file), layout(0));
        // A refused file gives an image without levels or bytes, not a partly filled one.
        EXPECT_EQ(image.getMipCount(), 0u) << c.name;
        EXPECT_EQ(image.getDataByteSize(), 0u) << c.name;
        ASSERT_FALSE(scope.logger().entries.empty()) << c.name;
        EXPECT_EQ(scope.logger().entries.back().source, "HdrEncoder") << c.name;
    }

    // An overflowing packet gives up its plane with the message and decoding goes on with the next plane:
    // a run's count byte is read again, a literal's is consumed.
    struct Overflow
    {
        std::vector<unsigned char> line;
        const char* message;
    };
    // Both lines are 8 wide and start with a plane of 9: 137 is a run of 9, and a plain 9 is a
    // literal count.
    const Overflow overflows[] = {
        {{2, 2, 0, 8, 137, 1, 136, 2, 136, 3, 136, 130},
         "Scan line presents a RLE run that will overflow, preventing line parsing."},
        {{2, 2, 0, 8, 9, 136, 2, 136, 3, 136, 130, 0},
         "Scan line presents a RLE non-run that will overflow, preventing line parsing."},
    };
    for (const Overflow& o : overflows)
    {
        ImageLogCapture scope;
        std::vector<unsigned char> file = fileOf("#?RADIANCE\n\n-Y 1 +X 8\n", o.line);
        HdrEncoder::decode(viewOf(file), layout(0));
        ASSERT_FALSE(scope.logger().entries.empty());
        // The first message is compared because the run's count byte, read again by the next
        // plane, can overflow there too.
        EXPECT_EQ(scope.logger().entries.front().message, o.message);
        EXPECT_EQ(scope.logger().entries.front().source, "HdrEncoder");
    }
    // After the consumed literal count the other planes still decode: the first plane stays 0, so red is 0,
    // and green and blue come from the runs 2 and 3 under exponent 130.
    std::vector<unsigned char> literal = fileOf("#?RADIANCE\n\n-Y 1 +X 8\n", overflows[1].line);
    ImageLogCapture scope;
    const qvImages::Image image = HdrEncoder::decode(viewOf(literal), layout(0));
    ASSERT_EQ(image.getWidth(0), 8u);
    // Pixel 7 is the last of the row, so the runs must reach its end. Green is 2 / 256 * 2^2 =
    // 0.03125 and blue is 3 / 256 * 2^2 = 0.046875.
    EXPECT_EQ(pixelAt(image, 7, 0, 0), 0.0f);
    EXPECT_GT(pixelAt(image, 7, 0, 1), 0.0f);
    EXPECT_GT(pixelAt(image, 7, 0, 2), pixelAt(image, 7, 0, 1));
}

TEST(HdrCodec, RunsAndLiteralsOfAFixtureFile)
{
    std::vector<unsigned char> file = qvImagesTests::readImageFixture("rgbe_rle_8x2.hdr");
    ASSERT_FALSE(file.empty());
    const qvImages::Image image = HdrEncoder::decode(viewOf(file), layout(0));
    ASSERT_EQ(image.getWidth(0), 8u);
    ASSERT_EQ(image.getHeight(0), 2u);
    for (unsigned int x = 0; x < 8; ++x)
    {
        EXPECT_EQ(pixelAt(image, x, 0, 0), 1.0f);
        EXPECT_EQ(pixelAt(image, x, 0, 1), 0.5f);
        EXPECT_EQ(pixelAt(image, x, 0, 2), 0.25f);
        // The top row is one constant colour and this row's red rises by 1/8 per pixel, so the
        // file gives the decoder both equal and differing neighbours. Multiples of 1/8 up to 1 are
        // exact in RGBE, so no tolerance is needed.
        EXPECT_EQ(pixelAt(image, x, 1, 0), static_cast<float>(x + 1) / 8.0f);
        EXPECT_EQ(pixelAt(image, x, 1, 1), 0.0f);
    }
}

// A format that is not floating point is refused with a message, while a view without pixels gives
// an empty buffer silently. The entry count staying at 1 to the end proves the second half.
TEST(HdrCodec, EncodeRefusals)
{
    ImageLogCapture scope;
    unsigned char block[8] = {};
    const qvImages::ImageView bc1(qvMemory::BufferView<unsigned char>(block, 8), 4, 4, 1, qvImages::BC1, 8, 0, 0);
    EXPECT_TRUE(HdrEncoder::encode(bc1).empty());
    ASSERT_EQ(scope.logger().entries.size(), 1u);
    EXPECT_EQ(scope.logger().entries[0].message,
              "Requested encoding of an image which is not using a floating point format. Aborting.");
    EXPECT_EQ(scope.logger().entries[0].source, "HdrEncoder");

    const qvImages::ImageView empty(qvMemory::BufferView<unsigned char>(block, 8), 0, 0, 1, qvImages::RGB32F, 12, 0, 0);
    EXPECT_TRUE(HdrEncoder::encode(empty).empty());
    EXPECT_TRUE(HdrEncoder::encode(qvImages::ImageView()).empty());
    EXPECT_EQ(scope.logger().entries.size(), 1u);
}
