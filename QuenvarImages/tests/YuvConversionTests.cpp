#include "ConversionTestImages.h"

#include <QuenvarImages/ColourMatrices.h>
#include <QuenvarImages/ConversionUtils.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    Image convert(const Image& source, PIXEL_FORMAT target, unsigned int rowAlignment = 1)
    {
        return ConversionUtils::convertImage(ImageView(source), target, alignment(rowAlignment, 1));
    }

    // A YUV420 image of the given planes (pitch = width rounded up to even).
    Image yuv420(unsigned int width, unsigned int height, const std::vector<unsigned char>& luma,
                 const std::vector<unsigned char>& chroma)
    {
        const unsigned int pitch = (width + 1) & ~1u;
        const unsigned int aligned = PixelFormatUtils::getYuv420AlignedHeight(height);
        qvMemory::Buffer planes(pitch * (aligned + height));
        for (unsigned int y = 0; y < height; ++y)
            for (unsigned int x = 0; x < width; ++x)
                planes[y * pitch + x] = luma[y * width + x];
        for (unsigned int r = 0; r < (height + 1) / 2; ++r)
            for (unsigned int i = 0; i < pitch; ++i)
                planes[(aligned + r) * pitch + i] = chroma[r * pitch + i];
        return Image(std::move(planes), width, height, 1, YUV420, 0, pitch, 0);
    }
}

TEST(YuvConversions, RgbToYuv422Units)
{
    const Image pair = packedImage(RGB8, 2, 1, {255, 0, 0, 0, 0, 255});
    EXPECT_EQ(bytesOf(convert(pair, YUV422)), (std::vector<unsigned char>{76, 170, 29, 181}));

    // The same colours from every packed source layout give the same unit.
    const std::vector<Image> sources = {
        packedImage(RGBA8, 2, 1, {255, 0, 0, 9, 0, 0, 255, 9}),
        packedImage(BGR8, 2, 1, {0, 0, 255, 255, 0, 0}),
        packedImage(BGRA8, 2, 1, {0, 0, 255, 1, 255, 0, 0, 1}),
        packedImage(RGB32F, 2, 1, {1, 0, 0, 0, 0, 1}),
        packedImage(RGBA32F, 2, 1, {1, 0, 0, 0.5f, 0, 0, 1, 0.5f}),
    };
    for (const Image& source : sources)
    {
        SCOPED_TRACE(source.getFormat());
        EXPECT_EQ(bytesOf(convert(source, YUV422)), (std::vector<unsigned char>{76, 170, 29, 181}));
    }
}

TEST(YuvConversions, OddWidthRepeatsTheLastPixel)
{
    // Three pixels: the second unit pairs the third pixel with itself, instead of leaving zeros.
    const Image three = packedImage(RGB8, 3, 1, {255, 0, 0, 0, 0, 255, 0, 0, 255});
    const Image out = convert(three, YUV422);
    EXPECT_EQ(out.getRowByteSize(0), 8u);
    EXPECT_EQ(bytesOf(out), (std::vector<unsigned char>{76, 170, 29, 181, 29, 255, 29, 107}));

    // YUV444 three pixels: integer averages, last pixel repeated.
    const Image yuv = packedImage(YUV444, 3, 1, {50, 10, 20, 60, 13, 24, 70, 40, 90});
    EXPECT_EQ(bytesOf(convert(yuv, YUV422)), (std::vector<unsigned char>{50, 11, 60, 22, 70, 40, 70, 90}));

    // YUV420 of width 3 to YUV422: the second unit's right luma repeats column 2.
    const Image planar = yuv420(3, 1, {1, 2, 3}, {10, 20, 30, 40});
    EXPECT_EQ(bytesOf(convert(planar, YUV422)), (std::vector<unsigned char>{1, 10, 2, 20, 3, 30, 3, 40}));
}

TEST(YuvConversions, Yuv420PlanesAndOddHeight)
{
    // Height 5, row pitch 8: a 16-row luma plane, chroma from byte 128, 168 bytes in all.
    const Image column = packedImage(RGB8, 2, 5,
                                     {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0,
                                      0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
    const Image out = convert(column, YUV420, 8);
    EXPECT_EQ(out.getRowByteSize(0), 8u);
    ASSERT_EQ(out.getDataByteSize(), 168u);
    const unsigned char* p = out.getDataPtr();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[16], 76);
    EXPECT_EQ(p[4 * 8 + 1], 29);
    // Chroma row 0 averages white and black: 128; row 1 red and blue; row 2 blue with itself.
    EXPECT_EQ(p[128], 128);
    EXPECT_EQ(p[129], 128);
    EXPECT_EQ(p[136], 170);
    EXPECT_EQ(p[137], 181);
    EXPECT_EQ(p[144], 255);
    EXPECT_EQ(p[145], 107);
    // Nothing is written past the converted rows of the luma plane.
    for (unsigned int i = 5 * 8; i < 128; ++i)
        EXPECT_EQ(p[i], 0);

    // YUV444 to YUV420: sums shifted right by 2.
    const Image yuv = packedImage(YUV444, 2, 2, {1, 10, 100, 2, 11, 101, 3, 12, 102, 4, 14, 104});
    const Image quad = convert(yuv, YUV420);
    EXPECT_EQ(quad.getDataPtr()[0], 1);
    EXPECT_EQ(quad.getDataPtr()[quad.getRowByteSize(0) + 1], 4);
    EXPECT_EQ(quad.getDataPtr()[16 * quad.getRowByteSize(0)], 11);
    EXPECT_EQ(quad.getDataPtr()[16 * quad.getRowByteSize(0) + 1], 101);
}

TEST(YuvConversions, FromYuv422)
{
    // Two rows of one unit each, height 3: chroma row 0 averages rows 0 and 1, chroma row 1 is row 2 alone.
    Image yuv422(qvMemory::Buffer{1, 10, 2, 100, 3, 13, 4, 103, 5, 40, 6, 140}, 2, 3, 1, YUV422, 0, 0, 0);
    const Image planar = convert(yuv422, YUV420);
    const unsigned int q = planar.getRowByteSize(0);
    const unsigned char* p = planar.getDataPtr();
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2 * q + 1], 6);
    EXPECT_EQ(p[16 * q], 11);
    EXPECT_EQ(p[16 * q + 1], 101);
    EXPECT_EQ(p[17 * q], 40);
    EXPECT_EQ(p[17 * q + 1], 140);

    const Image full = convert(yuv422, YUV444);
    EXPECT_EQ(bytesOf(full), (std::vector<unsigned char>{1, 10, 100, 2, 10, 100, 3, 13, 103, 4, 13, 103, 5, 40, 140,
                                                        6, 40, 140}));
    EXPECT_EQ(bytesOf(convert(yuv422, YUV422)), bytesOf(yuv422));
}

TEST(YuvConversions, FromYuv420)
{
    const Image planar = yuv420(2, 3, {1, 2, 3, 4, 5, 6}, {10, 20, 30, 40});
    EXPECT_EQ(bytesOf(convert(planar, YUV422)),
              (std::vector<unsigned char>{1, 10, 2, 20, 3, 10, 4, 20, 5, 30, 6, 40}));
    // Copied into the target's own pitch: every pixel keeps its samples.
    const Image copy = convert(planar, YUV420);
    EXPECT_EQ(copy.getRowByteSize(0), 6u);
    for (unsigned int y = 0; y < 3; ++y)
        for (unsigned int x = 0; x < 2; ++x)
        {
            const qvMaths::Vector a = copy.getPixel(x, y, 0, 0);
            const qvMaths::Vector b = planar.getPixel(x, y, 0, 0);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
        }
}

// Byte sources of odd and even sizes, wide enough for the vector rows: every byte of the YUV420 target is the
// per-pixel rule's (luma, then chroma averaged in floats over each 2 x 2 block, the last column and row
// repeated), and the rest of both planes stays zero.
TEST(YuvConversions, ByteSourcesToYuv420FollowThePixelRule)
{
    struct Case
    {
        PIXEL_FORMAT format;
        unsigned int width, height, rowAlignment;
    };
    const Case cases[] = {{RGBA8, 37, 7, 1}, {BGR8, 40, 6, 4}, {RGB8, 17, 3, 1}, {BGRA8, 1, 1, 1}, {BGRA8, 66, 5, 16}};
    std::mt19937 random(9);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.width << " x " << c.height);
        const unsigned int pixelBytes = PixelFormatUtils::getFormatByteSize(c.format);
        std::vector<float> channels(static_cast<size_t>(c.width) * c.height * pixelBytes);
        for (float& channel : channels)
            channel = static_cast<float>(random() & 0xFF);
        const Image source = packedImage(c.format, c.width, c.height, channels);
        const Image out = convert(source, YUV420, c.rowAlignment);
        ASSERT_EQ(out.getFormat(), YUV420);

        const bool bgr = c.format == BGR8 || c.format == BGRA8;
        const auto yuv = [&](unsigned int x, unsigned int y) {
            const float* p = &channels[(static_cast<size_t>(y) * c.width + x) * pixelBytes];
            return ColourMatrices::rgbToYuv(p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]);
        };
        const unsigned int row = out.getRowByteSize(0);
        const unsigned int chromaStart = PixelFormatUtils::getYuv420AlignedHeight(c.height);
        std::vector<unsigned char> expected(out.getDataByteSize(), 0);
        for (unsigned int y = 0; y < c.height; ++y)
            for (unsigned int x = 0; x < c.width; ++x)
                expected[static_cast<size_t>(y) * row + x] = static_cast<unsigned char>(yuv(x, y).a);
        for (unsigned int y = 0; y < c.height; y += 2)
            for (unsigned int x = 0; x < c.width; x += 2)
            {
                const unsigned int x1 = x + 1 < c.width ? x + 1 : x, y1 = y + 1 < c.height ? y + 1 : y;
                const ColourMatrices::Triple t[4] = {yuv(x, y), yuv(x1, y), yuv(x, y1), yuv(x1, y1)};
                unsigned char* pair = &expected[static_cast<size_t>(chromaStart + y / 2) * row + x];
                pair[0] = static_cast<unsigned char>(static_cast<int>((t[0].b + t[1].b + t[2].b + t[3].b) * 0.25f + 0.5f));
                pair[1] = static_cast<unsigned char>(static_cast<int>((t[0].c + t[1].c + t[2].c + t[3].c) * 0.25f + 0.5f));
            }
        EXPECT_EQ(bytesOf(out), expected);
    }
}
