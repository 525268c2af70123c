/*
 * Checks how Image reads and writes single pixels and how ConversionUtils converts single pixel
 * values. Small hand-made buffers are wrapped in images, so each expected vector can be traced to
 * byte positions. Reads give channels in storage order, with a filled-in alpha where the format
 * has none. Addresses outside the image yield zeros without a log, while formats that cannot be
 * decoded, encoded or converted log a message. The logging tests create an ImageLogCapture before
 * the calls whose messages they count.
 */
#include "ImageLogCapture.h"

#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvImages;
using qvMaths::Vector;

namespace
{
    // Uses EXPECT rather than ASSERT so that one wrong channel does not hide the others. The
    // comparison tolerates a few units in the last place.
    void expectVector(const Vector& v, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
        EXPECT_FLOAT_EQ(v.w, w);
    }

    const char* kConversionMessage =
        "Requested a conversion with an unknown in / out format. Currently, BC format are not supported. Aborting.";
}

TEST(PixelAccess, ReadsEachLayout)
{
    // The channels come back in stored order, so x is blue here; the missing alpha reads as 255.
    Image bgr(qvMemory::Buffer{10, 20, 30}, 1, 1, 1, BGR8, 0, 0, 0);
    expectVector(bgr.getPixel(0, 0, 0, 0), 10, 20, 30, 255);

    // YUV422: two units Y0 U Y1 V.
    Image yuv422(qvMemory::Buffer{1, 2, 3, 4, 5, 6, 7, 8}, 4, 1, 1, YUV422, 0, 0, 0);
    // Pixel 1 takes the second luma of the first unit, byte 2, and shares the U at byte 1 and the
    // V at byte 3 with pixel 0.
    expectVector(yuv422.getPixel(1, 0, 0, 0), 3, 2, 4, 255);
    expectVector(yuv422.getPixel(2, 0, 0, 0), 5, 6, 8, 255);

    // YUV411: one unit of four pixels, Y0 Y1 U Y2 Y3 V.
    Image yuv411(qvMemory::Buffer{1, 2, 3, 4, 5, 6}, 4, 1, 1, YUV411, 0, 0, 0);
    // U sits between the second and third luma, so pixel 2 reads its luma from byte 3, not byte 2.
    expectVector(yuv411.getPixel(2, 0, 0, 0), 4, 3, 6, 255);
    expectVector(yuv411.getPixel(3, 0, 0, 0), 5, 3, 6, 255);

    // YUV420 of 2 x 2, pitch 2: luma plane of 16 rows, chroma pair at row 16.
    qvMemory::Buffer planes(2 * (16 + 2));
    // Only the first two of the 16 luma rows carry samples. Pixel (1, 1) is byte 1 * 2 + 1 = 3,
    // and the chroma plane begins at 16 * 2 = 32.
    planes[0] = 11;
    planes[1] = 12;
    planes[2] = 13;
    planes[3] = 14;
    planes[32] = 100;
    planes[33] = 200;
    Image yuv420(std::move(planes), 2, 2, 1, YUV420, 0, 2, 0);
    expectVector(yuv420.getPixel(1, 1, 0, 0), 14, 100, 200, 255);

    // Half floats and floats.
    qvMemory::Buffer halves(8);
    const float values[4] = {0.5f, 1.0f, 2.0f, 0.25f};
    for (int i = 0; i < 4; ++i)
    {
        const uint16_t h = qvMaths::FloatEncoder::floatToHalf(values[i]);
        // Each half is stored low byte first.
        halves[2 * i] = static_cast<unsigned char>(h & 0xFF);
        halves[2 * i + 1] = static_cast<unsigned char>(h >> 8);
    }
    Image half(std::move(halves), 1, 1, 1, RGBA16F, 0, 0, 0);
    expectVector(half.getPixel(0, 0, 0, 0), 0.5f, 1.0f, 2.0f, 0.25f);

    qvMemory::Buffer floats(12);
    // Twelve bytes copy only the first three values, so the alpha of 1 expected below is filled
    // in; float formats use 1 where byte formats use 255.
    std::memcpy(floats.getData(), values, 12);
    Image rgb32(std::move(floats), 1, 1, 1, RGB32F, 0, 0, 0);
    expectVector(rgb32.getPixel(0, 0, 0, 0), 0.5f, 1.0f, 2.0f, 1.0f);
}

TEST(PixelAccess, SelectsElementsSlicesAndLevels)
{
    // Two elements of 2 x 2 and 1 x 1 RGBA8: element 1 level 1 is the last pixel.
    qvMemory::Buffer bytes(2 * (16 + 4));
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    Image array(std::move(bytes), 2, 2, 1, 2, 2, RGBA8, 0);
    // One element takes 16 + 4 = 20 bytes, so element 1 starts at byte 20 and its level 1 at byte
    // 36.
    expectVector(array.getPixel(0, 0, 1, 1), 36, 37, 38, 39);
    expectVector(array.getPixel(1, 1, 0, 0), 12, 13, 14, 15);
    // Element indices end at 1, so index 2 reads as zeros.
    expectVector(array.getPixel(0, 0, 2, 0), 0, 0, 0, 0);

    // A 3D level: zOrElement is the slice.
    Image volume(qvMemory::Buffer{1, 2, 3, 4, 5, 6}, 1, 1, 2, RGB8, 0, 0, 0);
    // Each slice is one three-byte pixel, so slice 1 starts at byte 3.
    expectVector(volume.getPixel(0, 0, 1, 0), 4, 5, 6, 255);
    expectVector(volume.getPixel(0, 0, 2, 0), 0, 0, 0, 0);
}

TEST(PixelAccess, OutOfRangeIsSilent)
{
    qvImagesTests::ImageLogCapture logs;
    Image image(qvMemory::Buffer(16), 4, 1, 1, RGBA8, 0, 0, 0);
    // The three reads step just past the width, the height and the single level in turn.
    expectVector(image.getPixel(4, 0, 0, 0), 0, 0, 0, 0);
    expectVector(image.getPixel(0, 1, 0, 0), 0, 0, 0, 0);
    expectVector(image.getPixel(0, 0, 0, 1), 0, 0, 0, 0);
    image.setPixel(Vector(1, 2, 3, 4), 4, 0, 0, 0);
    // The count is taken here, so it covers the accesses above and not the ones that follow.
    EXPECT_EQ(logs.count(), 0u);

    // A description larger than the bytes: nothing is read or written outside them.
    Image shortData(qvMemory::Buffer(8), 4, 1, 1, RGBA8, 0, 0, 0);
    // Four pixels need 16 bytes but only 8 exist: pixel 3 passes the width check yet would start
    // at byte 12.
    expectVector(shortData.getPixel(3, 0, 0, 0), 0, 0, 0, 0);
    shortData.setPixel(Vector(1, 2, 3, 4), 3, 0, 0, 0);
    // Pixel 1 fills bytes 4 to 7, the last ones present; its zeros show that the refused write did
    // not land there.
    expectVector(shortData.getPixel(1, 0, 0, 0), 0, 0, 0, 0);

    Image empty;
    expectVector(empty.getPixel(0, 0, 0, 0), 0, 0, 0, 0);
}

TEST(PixelAccess, RefusedFormatsAreLogged)
{
    qvImagesTests::ImageLogCapture logs;
    Image bc4(qvMemory::Buffer(8), 4, 4, 1, BC4, 0, 0, 0);
    expectVector(bc4.getPixel(0, 0, 0, 0), 0, 0, 0, 0);
    EXPECT_TRUE(logs.has("Requesting a pixel on a texture for which format cannot be decoded. Aborting.", "ImageBase"));

    Image yuv(qvMemory::Buffer(4), 2, 1, 1, YUV422, 0, 0, 0);
    // YUV422 can be read, as ReadsEachLayout shows, but not written: a single pixel shares its
    // chroma with its neighbour. The refusal has its own message and leaves the bytes alone.
    yuv.setPixel(Vector(1, 2, 3, 4), 0, 0, 0, 0);
    EXPECT_TRUE(logs.has("Requesting to set a pixel on a texture for which format cannot be encoded. Aborting.",
                         "ImageBase"));
    EXPECT_EQ(yuv.getData()[0], 0);
    // Exactly one message per refused call.
    EXPECT_EQ(logs.count(), 2u);
}

TEST(PixelAccess, SetPixelClampsBytes)
{
    Image image(qvMemory::Buffer(6), 2, 1, 1, RGB8, 0, 0, 0);
    // Values are clamped to 0..255 and then truncated, not rounded: 0.7 becomes 0 and 255.9
    // becomes 255.
    image.setPixel(Vector(300.0f, -1.0f, 0.7f, 0.0f), 0, 0, 0, 0);
    // 1e12 does not fit an int, and converting such a float is undefined in C++, so the clamp has
    // to come before the integer conversion.
    image.setPixel(Vector(255.9f, 1e12f, -1e12f, 0.0f), 1, 0, 0, 0);
    const qvMemory::Buffer& d = image.getData();
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[3], 255);
    EXPECT_EQ(d[4], 255);
    EXPECT_EQ(d[5], 0);
}

TEST(PixelAccess, SetPixelWritesExactlyOnePixel)
{
    Image image(qvMemory::Buffer(48), 3, 1, 1, RGBA32F, 0, 0, 0);
    // A pixel takes 16 bytes, so the one written covers bytes 16 to 31. The 0xAB filling on both
    // sides reveals a write that spills over.
    std::memset(image.getDataPtr(), 0xAB, 48);
    image.setPixel(Vector(1.0f, 2.0f, 3.0f, 4.0f), 1, 0, 0, 0);
    const unsigned char* d = image.getDataPtr();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(d[i], 0xAB);
        EXPECT_EQ(d[32 + i], 0xAB);
    }
    expectVector(image.getPixel(1, 0, 0, 0), 1, 2, 3, 4);

    Image half(qvMemory::Buffer(8), 1, 1, 1, RGBA16F, 0, 0, 0);
    // These values are exact in half precision, so the round trip loses nothing.
    half.setPixel(Vector(0.5f, -2.0f, 0.0f, 1.0f), 0, 0, 0, 0);
    expectVector(half.getPixel(0, 0, 0, 0), 0.5f, -2.0f, 0.0f, 1.0f);
}

TEST(PixelConversion, FamilyTable)
{
    struct Case
    {
        Vector in;
        PIXEL_FORMAT from, to;
        Vector out;
    };
    // Vectors follow each format's storage order, so x is blue for the BGR formats. Bytes become
    // floats by dividing by 255 (51 gives 0.2), and floats become bytes with rounding (0.5 gives
    // 127.5, then 128). Equal formats return the input untouched, even its w. Otherwise alpha
    // survives only in some pairs: RGBA8 to RGBA32F keeps it, while RGBA16F to RGBA32F yields 1.
    const Case cases[] = {
        {Vector(255, 0, 0, 7), RGBA8, BGRA8, Vector(0, 0, 255, 7)},
        {Vector(255, 0, 0, 7), RGBA8, RGB32F, Vector(1, 0, 0, 1)},
        {Vector(255, 0, 51, 102), RGBA8, RGBA32F, Vector(1, 0, 0.2f, 0.4f)},
        {Vector(10, 20, 30, 40), RGBA8, RGB8, Vector(10, 20, 30, 255)},
        {Vector(10, 20, 30, 40), RGB8, BGRA8, Vector(30, 20, 10, 255)},
        {Vector(10, 20, 30, 40), BGRA8, RGBA8, Vector(30, 20, 10, 40)},
        {Vector(10, 20, 30, 40), BGRA8, BGR8, Vector(10, 20, 30, 255)},
        {Vector(51, 0, 255, 9), BGR8, RGBA32F, Vector(1, 0, 0.2f, 1)},
        {Vector(0.5f, 0.5f, 0.5f, 0.5f), RGBA32F, RGBA8, Vector(128, 128, 128, 128)},
        {Vector(2.0f, -1.0f, 0.2f, 0.5f), RGBA32F, BGRA8, Vector(51, 0, 255, 128)},
        {Vector(0.5f, 0.5f, 0.5f, 0.5f), RGB32F, RGBA8, Vector(128, 128, 128, 255)},
        {Vector(0.1f, 0.2f, 0.3f, 0.5f), RGBA16F, RGBA32F, Vector(0.1f, 0.2f, 0.3f, 1)},
        {Vector(0.1f, 0.2f, 0.3f, 0.5f), RGBA32F, RGB32F, Vector(0.1f, 0.2f, 0.3f, 1)},
        {Vector(1, 2, 3, 4), RGB8, RGB8, Vector(1, 2, 3, 4)},
        {Vector(255, 255, 255, 0), RGB8, YUV444, Vector(255, 128, 128, 255)},
        {Vector(0, 0, 0, 0), RGB8, YUV444, Vector(0, 128, 128, 255)},
        {Vector(255, 255, 255, 0), RGBA8, YUV420, Vector(255, 128, 128, 255)},
        {Vector(255, 0, 0, 0), BGR8, YUV444, Vector(29, 255, 107, 255)},
        {Vector(1, 0, 0, 0), RGB32F, YUV444, Vector(76, 85, 255, 255)},
        {Vector(128, 128, 128, 1), YUV444, RGB8, Vector(128, 128, 128, 255)},
        {Vector(76, 85, 255, 1), YUV422, BGRA8, Vector(0, 0, 254, 255)},
        {Vector(255, 255, 255, 1), YUV444, RGB8, Vector(255, 121, 255, 255)},
        {Vector(128, 128, 128, 1), YUV444, RGBA32F, Vector(128.0f / 255, 128.0f / 255, 128.0f / 255, 1)},
    };
    for (const Case& c : cases)
    {
        // All cases share the same assertions, so the trace is what identifies the failing row.
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " (" << c.in.x << ", " << c.in.y << ", "
                                        << c.in.z << ", " << c.in.w << ")");
        const Vector out = ConversionUtils::convertPixel(c.in, c.from, c.to);
        expectVector(out, c.out.x, c.out.y, c.out.z, c.out.w);
    }
}

TEST(PixelConversion, FloatRoadKeepsItsOwnGreenCoefficients)
{
    // Y 0, U 2, V 125: the five-digit green gives 46.004, the three-digit one 45.986.
    const Vector bytes = ConversionUtils::yuvToRgb(Vector(0, 2, 125, 0));
    const Vector floats = ConversionUtils::yuvToFloatRgb(Vector(0, 2, 125, 0));
    // The two sums fall on either side of 46, so dropping the fraction yields 46 on the byte road
    // and 45 on the float road.
    EXPECT_FLOAT_EQ(bytes.y, 46.0f);
    EXPECT_FLOAT_EQ(floats.y, 45.0f / 255.0f);
    // With Y at 0 and V below 128 red comes out negative and is clamped to 0.
    EXPECT_FLOAT_EQ(bytes.x, 0.0f);
    EXPECT_FLOAT_EQ(floats.w, 1.0f);
    EXPECT_FLOAT_EQ(bytes.w, 255.0f);
    // 0.5 * 255 is 127.5, which rounds up to 128; inputs outside 0..1 are clamped to the ends.
    EXPECT_FLOAT_EQ(ConversionUtils::quantizeToByte(0.5f), 128.0f);
    EXPECT_FLOAT_EQ(ConversionUtils::quantizeToByte(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(ConversionUtils::quantizeToByte(3.0f), 255.0f);
}

TEST(PixelConversion, BlockFormatsAreRefused)
{
    qvImagesTests::ImageLogCapture logs;
    const Vector v(1, 2, 3, 4);
    // A refused conversion returns its input unchanged. The first call has an unsupported source,
    // the second a target value that names no format.
    expectVector(ConversionUtils::convertPixel(v, BC1, RGBA8), 1, 2, 3, 4);
    expectVector(ConversionUtils::convertPixel(v, RGBA8, static_cast<PIXEL_FORMAT>(40)), 1, 2, 3, 4);
    EXPECT_EQ(logs.count(), 2u);
    EXPECT_TRUE(logs.has(kConversionMessage, "ConversionUtils"));
}
