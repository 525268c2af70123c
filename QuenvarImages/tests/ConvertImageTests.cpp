/*
 * Checks ConversionUtils::convertImage by feeding it small hand-built images and comparing the
 * returned bytes, sizes and flags with values worked out by hand. A source is wrapped in an
 * ImageView, converted to a target format under a row and a pixel alignment, and read back through
 * its raw data pointer or getPixel. Failures come in two kinds, an empty image of unknown format
 * or a zero-filled image of the requested format, and the tests that expect them set up an
 * ImageLogCapture before converting so that the messages are recorded. The last test uses random
 * data and compares two conversion paths with each other instead of with fixed numbers.
 */
#include "ConversionTestImages.h"
#include "ImageLogCapture.h"

#include <QuenvarImages/ConversionSource.h>
#include <QuenvarImages/ConversionUtils.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    // Goes with a result that has no format and no data, while the next message goes with a
    // zero-filled result of the requested format and size. Both have to follow the library's
    // wording, since the tests look them up by text.
    const char* kUnknown = "Requested an image conversion with an unknown in / out format. Aborting.";
    const char* kUnsupported = "Asking a conversion of an image which format is currently not supported. Aborting.";

    // Reads the channels of the pixel at the start of the data, in stored order, so a BGR8 image
    // yields blue first. Bytes come back as 0 to 255 and floats unchanged, which lets one
    // comparison serve both kinds.
    std::vector<float> channelsOf(const Image& image)
    {
        std::vector<float> values;
        const PIXEL_FORMAT format = image.getFormat();
        // Turns bytes per pixel into a channel count, taking a float channel as 4 bytes: 16 / 4 =
        // 4 for RGBA32F, 3 / 1 = 3 for RGB8. A format with 2-byte channels does not fit this
        // formula.
        const unsigned int channels = PixelFormatUtils::getFormatByteSize(format) /
                                      (PixelFormatUtils::isFormatFloatingPoint(format) ? 4 : 1);
        const unsigned char* p = image.getDataPtr();
        for (unsigned int c = 0; c < channels; ++c)
        {
            if (PixelFormatUtils::isFormatFloatingPoint(format))
            {
                float f;
                // Copying the bytes avoids reading a float through an unsigned char pointer, which
                // would break the aliasing rules and assume an alignment.
                std::memcpy(&f, p + 4 * c, 4);
                values.push_back(f);
            }
            else
                values.push_back(p[c]);
        }
        return values;
    }

    // Both pixels are written as floats, whatever the format, because a float holds the byte
    // values 0 to 255 exactly. The vectors list channels in the stored order of their own format.
    struct RoutineCase
    {
        PIXEL_FORMAT from;
        std::vector<float> pixel;
        PIXEL_FORMAT to;
        // A YUV444 expectation is full-range: for 10, 20, 30 the luma is 0.299 * 10 + 0.587 * 20 +
        // 0.114 * 30 = 18.15, stored as 18. The chroma bytes are the scaled blue and red
        // differences around 128, giving 135 and 122.
        std::vector<float> expected;
    };

    // Byte channels become floats by dividing by 255, so 255 maps to exactly 1.0. The same
    // quotient is formed here to keep the expected values within the tolerance of EXPECT_FLOAT_EQ.
    const float k10 = 10.0f / 255.0f, k20 = 20.0f / 255.0f, k30 = 30.0f / 255.0f, k40 = 40.0f / 255.0f;

    // One case per routine of the family table, each on a pixel whose channels tell the order apart.
    const std::vector<RoutineCase> kRoutineCases = {
        {RGB8, {10, 20, 30}, RGB8, {10, 20, 30}},
        {RGB8, {10, 20, 30}, RGBA8, {10, 20, 30, 255}},
        {RGB8, {10, 20, 30}, BGR8, {30, 20, 10}},
        {RGB8, {10, 20, 30}, BGRA8, {30, 20, 10, 255}},
        {RGB8, {10, 20, 30}, RGB32F, {k10, k20, k30}},
        {RGB8, {10, 20, 30}, RGBA32F, {k10, k20, k30, 1.0f}},
        {RGB8, {10, 20, 30}, YUV444, {18, 135, 122}},
        {RGBA8, {10, 20, 30, 40}, RGB8, {10, 20, 30}},
        {RGBA8, {10, 20, 30, 40}, RGBA8, {10, 20, 30, 40}},
        {RGBA8, {10, 20, 30, 40}, BGR8, {30, 20, 10}},
        {RGBA8, {10, 20, 30, 40}, BGRA8, {30, 20, 10, 40}},
        {RGBA8, {10, 20, 30, 40}, RGB32F, {k10, k20, k30}},
        {RGBA8, {10, 20, 30, 40}, RGBA32F, {k10, k20, k30, k40}},
        {RGBA8, {10, 20, 30, 40}, YUV444, {18, 135, 122}},
        {BGR8, {30, 20, 10}, RGB8, {10, 20, 30}},
        {BGR8, {30, 20, 10}, RGBA8, {10, 20, 30, 255}},
        {BGR8, {30, 20, 10}, BGR8, {30, 20, 10}},
        {BGR8, {30, 20, 10}, BGRA8, {30, 20, 10, 255}},
        {BGR8, {30, 20, 10}, RGB32F, {k10, k20, k30}},
        {BGR8, {30, 20, 10}, RGBA32F, {k10, k20, k30, 1.0f}},
        {BGR8, {30, 20, 10}, YUV444, {18, 135, 122}},
        {BGRA8, {30, 20, 10, 40}, RGB8, {10, 20, 30}},
        {BGRA8, {30, 20, 10, 40}, RGBA8, {10, 20, 30, 40}},
        {BGRA8, {30, 20, 10, 40}, BGR8, {30, 20, 10}},
        {BGRA8, {30, 20, 10, 40}, BGRA8, {30, 20, 10, 40}},
        {BGRA8, {30, 20, 10, 40}, RGB32F, {k10, k20, k30}},
        {BGRA8, {30, 20, 10, 40}, RGBA32F, {k10, k20, k30, k40}},
        {BGRA8, {30, 20, 10, 40}, YUV444, {18, 135, 122}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, RGB8, {255, 128, 0}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, RGBA8, {255, 128, 0, 255}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, BGR8, {0, 128, 255}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, BGRA8, {0, 128, 255, 255}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, RGB32F, {1.0f, 0.5f, -0.1f}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, RGBA32F, {1.0f, 0.5f, -0.1f, 1.0f}},
        {RGB32F, {1.0f, 0.5f, -0.1f}, YUV444, {151, 43, 202}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}, RGB8, {255, 128, 0}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 0.002f}, RGBA8, {255, 128, 0, 1}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}, BGR8, {0, 128, 255}},
        {RGBA32F, {1.0f, 0.498f, -0.1f, 1.5f}, BGRA8, {0, 127, 255, 255}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}, RGB32F, {1.0f, 0.5f, -0.1f}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}, RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}},
        {RGBA32F, {1.0f, 0.5f, -0.1f, 1.5f}, YUV444, {151, 43, 202}},
        {YUV444, {76, 85, 255}, RGB8, {254, 0, 0}},
        {YUV444, {76, 85, 255}, RGBA8, {254, 0, 0, 255}},
        {YUV444, {76, 85, 255}, BGR8, {0, 0, 254}},
        {YUV444, {76, 85, 255}, BGRA8, {0, 0, 254, 255}},
        {YUV444, {76, 85, 255}, RGB32F, {254.0f / 255.0f, 0, 0}},
        {YUV444, {76, 85, 255}, RGBA32F, {254.0f / 255.0f, 0, 0, 1.0f}},
        {YUV444, {76, 85, 255}, YUV444, {76, 85, 255}},
        {YUV444, {255, 255, 255}, RGB8, {255, 121, 255}},
        {YUV444, {0, 0, 0}, RGB8, {0, 135, 0}},
        {YUV444, {16, 128, 128}, RGB8, {16, 16, 16}},
    };
}

TEST(ConvertImage, EveryRoutineOfTheFamilyTable)
{
    // The extra YUV444 cases at the end of the table probe the limits. With 255, 255, 255 red and
    // blue overshoot and are cut to 255 while green falls to 121; with 0, 0, 0 red and blue go
    // negative and end at 0 while green is 135. Neutral chroma of 128 leaves luma 16 as grey 16,
    // so no 16 to 235 range is expanded.
    for (const RoutineCase& c : kRoutineCases)
    {
        // The assertions below are shared by the whole table, so a failure could not be told apart
        // without the format pair.
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Image source = packedImage(c.from, 1, 1, c.pixel);
        const Image out = ConversionUtils::convertImage(ImageView(source), c.to, alignment(1, 1));
        // Fatal, because channelsOf chooses how to read the bytes from the format of the result. A
        // fatal failure also leaves the loop, so later cases do not run after it.
        ASSERT_EQ(out.getFormat(), c.to);
        EXPECT_EQ(out.getPixelByteSize(), PixelFormatUtils::getFormatByteSize(c.to));
        // One pixel with both alignments at 1 has no padding, so the whole buffer is exactly one
        // pixel. This also guarantees the bytes channelsOf is about to read.
        ASSERT_EQ(out.getDataByteSize(), PixelFormatUtils::getFormatByteSize(c.to));
        const std::vector<float> got = channelsOf(out);
        // Keeps the index below inside both vectors.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << "channel " << i;
    }
}

// Row alignment rounds the length of a row up, pixel alignment rounds the step between pixels up,
// and the padding bytes are expected to be 0. The source skips the value 10, so its second row
// starts at 11.
TEST(ConvertImage, AlignmentsPadRowsAndPixels)
{
    const Image source = packedImage(RGB8, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    const Image rows = ConversionUtils::convertImage(ImageView(source), RGB8, alignment(4, 1));
    // Three RGB8 pixels take 9 bytes, and the next multiple of 4 is 12.
    EXPECT_EQ(rows.getRowByteSize(0), 12u);
    EXPECT_EQ(bytesOf(rows),
              (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}));

    // Here the row is 12 bytes for another reason: three pixels of 4 bytes. The format stays RGB8
    // although a pixel now takes 4 bytes, so code walking this image has to step by
    // getPixelByteSize and not by the format's size.
    const Image pixels = ConversionUtils::convertImage(ImageView(source), RGB8, alignment(1, 4));
    EXPECT_EQ(pixels.getFormat(), RGB8);
    EXPECT_EQ(pixels.getPixelByteSize(), 4u);
    EXPECT_EQ(pixels.getRowByteSize(0), 12u);
    EXPECT_EQ(pixels.getDataPtr()[3], 0);
    EXPECT_EQ(pixels.getDataPtr()[4], 4);
    // Row 1 starts at byte 12 and its third pixel 8 bytes further, where the source's 17, 18, 19
    // begin.
    EXPECT_EQ(pixels.getDataPtr()[12 + 8], 17);

    // Back from the padded layout: the source's own strides are honoured.
    const Image packed = ConversionUtils::convertImage(ImageView(pixels), BGR8, alignment(1, 1));
    // Stepping by 3 bytes through the padded source would have mixed the zero bytes into the
    // pixels.
    EXPECT_EQ(bytesOf(packed),
              (std::vector<unsigned char>{3, 2, 1, 6, 5, 4, 9, 8, 7, 13, 12, 11, 16, 15, 14, 19, 18, 17}));
}

TEST(ConvertImage, ResultDescribesItsBuffer)
{
    // Three mip levels, two depth slices: the first slice of level 0, as one level of depth 1.
    Image volume(qvMemory::Buffer(2 * 2 * 2 * 4 + 2 * 4 + 4), 2, 2, 2, 1, 3, RGBA8, 0);
    // Marks the last pixel of the first slice, which is found again at byte (1 * 2 + 1) * 3 = 9 of
    // the RGB8 result.
    volume.setPixel(qvMaths::Vector(1, 2, 3, 4), 1, 1, 0, 0);
    // Both flags are set on the source so that the checks below can show that the result does not
    // take them over.
    volume.setAlphaPremultiplied(true);
    volume.setCubeMap(true);
    const Image out = ConversionUtils::convertImage(ImageView(volume), RGB8, alignment(1, 1));
    EXPECT_EQ(out.getMipCount(), 1u);
    EXPECT_EQ(out.getDepthOrArraySize(0), 1u);
    // 2 * 2 pixels of 3 bytes; the second slice and the smaller levels add nothing.
    EXPECT_EQ(out.getDataByteSize(), 12u);
    EXPECT_EQ(out.getSliceByteSize(0), 12u);
    EXPECT_EQ(out.getDataPtr()[9], 1);
    EXPECT_FALSE(out.getAlphaPremultiplied());
    EXPECT_FALSE(out.getCubeMap());

    // Without description: a 0 x 0 level of the target format.
    const unsigned char byte = 0;
    // The view does hold a byte, so what is lacking here is the description and not the data. The
    // cast is there because the view takes a pointer to mutable bytes.
    ImageView bare(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(&byte), 1));
    bare.setFormat(RGB8);
    const Image empty = ConversionUtils::convertImage(bare, RGBA8, alignment(1, 1));
    // Unlike a refusal, this keeps the requested format and one level, just with no pixels in it.
    EXPECT_EQ(empty.getFormat(), RGBA8);
    EXPECT_EQ(empty.getMipCount(), 1u);
    EXPECT_EQ(empty.getWidth(0), 0u);
    EXPECT_EQ(empty.getDataByteSize(), 0u);
}

// Bytes are normalised before they are packed: 51 / 255 = 0.2 and 102 / 255 = 0.4. A half cannot
// hold these two exactly, hence the tolerance of 1e-3.
TEST(ConvertImage, HalfFloatTargetsHoldFourHalves)
{
    const Image source = packedImage(RGBA8, 2, 1, {255, 0, 51, 102, 0, 255, 0, 255});
    const Image out = ConversionUtils::convertImage(ImageView(source), RGBA16F, alignment(1, 1));
    ASSERT_EQ(out.getFormat(), RGBA16F);
    EXPECT_EQ(out.getPixelByteSize(), 8u);
    // Two pixels of four 2-byte channels.
    ASSERT_EQ(out.getDataByteSize(), 16u);
    const qvMaths::Vector first = out.getPixel(0, 0, 0, 0);
    EXPECT_NEAR(first.x, 1.0f, 1e-3);
    EXPECT_NEAR(first.z, 0.2f, 1e-3);
    EXPECT_NEAR(first.w, 0.4f, 1e-3);
    EXPECT_NEAR(out.getPixel(1, 0, 0, 0).y, 1.0f, 1e-3);

    // A source without alpha gets an opaque one.
    const Image rgb = packedImage(RGB32F, 1, 1, {0.5f, 0.25f, 2.0f});
    const Image half = ConversionUtils::convertImage(ImageView(rgb), RGBA16F, alignment(1, 1));
    const qvMaths::Vector value = half.getPixel(0, 0, 0, 0);
    // 0.5, 2.0 and 1.0 are exact in half precision, so no wider tolerance is needed. The 2.0 also
    // shows that values above 1 are not clamped.
    EXPECT_FLOAT_EQ(value.x, 0.5f);
    EXPECT_FLOAT_EQ(value.z, 2.0f);
    EXPECT_FLOAT_EQ(value.w, 1.0f);
}

TEST(ConvertImage, SubsampledSourcesThroughTheTable)
{
    // YUV422 of width 5: the last unit carries the fifth pixel in its first slot.
    Image yuv422(qvMemory::Buffer{16, 128, 17, 128, 18, 128, 19, 128, 20, 128, 0, 128}, 5, 1, 1, YUV422, 0, 0, 0);
    const Image rgb = ConversionUtils::convertImage(ImageView(yuv422), RGB8, alignment(1, 1));
    EXPECT_EQ(bytesOf(rgb),
              (std::vector<unsigned char>{16, 16, 16, 17, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 20}));

    // YUV420 of height 17: chroma from row 32 (the luma plane rounded up to 32 rows).
    const unsigned int pitch = 2;
    // 32 rows for luma and 17 more for chroma, of which the 17 luma rows need 9, as (17 + 1) / 2.
    qvMemory::Buffer planes(pitch * (32 + 17));
    for (unsigned int y = 0; y < 17; ++y)
        planes[y * pitch] = planes[y * pitch + 1] = static_cast<unsigned char>(100 + y);
    for (unsigned int r = 0; r < 9; ++r)
    {
        // The two chroma bytes lie side by side and differ by 200, so a swapped pair or a wrong
        // row shows in the result.
        planes[(32 + r) * pitch] = static_cast<unsigned char>(r);
        planes[(32 + r) * pitch + 1] = static_cast<unsigned char>(200 + r);
    }
    Image yuv420(std::move(planes), 2, 17, 1, YUV420, 0, pitch, 0);
    const Image yuv444 = ConversionUtils::convertImage(ImageView(yuv420), YUV444, alignment(1, 1));
    ASSERT_EQ(yuv444.getDataByteSize(), 2u * 17u * 3u);
    const unsigned char* p = yuv444.getDataPtr();
    // Pixel 1 of row 16, the last row: luma 100 + 16 = 116, and chroma row 16 / 2 = 8 gives 8 and
    // 208. Row 3 further down takes chroma row 3 / 2 = 1.
    EXPECT_EQ(p[(16 * 2 + 1) * 3 + 0], 116);
    EXPECT_EQ(p[(16 * 2 + 1) * 3 + 1], 8);
    EXPECT_EQ(p[(16 * 2 + 1) * 3 + 2], 208);
    EXPECT_EQ(p[(3 * 2) * 3 + 1], 1);
}

// Covers a block-compressed source, an unknown target and a block-compressed target. All three are
// refused with an image that has no format, width or data, and one message each.
TEST(ConvertImage, UnknownFormatsAreRefused)
{
    ImageLogCapture logs;
    Image bc1(qvMemory::Buffer(8), 4, 4, 1, BC1, 0, 0, 0);
    const Image rgba = packedImage(RGBA8, 1, 1, {1, 2, 3, 4});
    const Image results[] = {
        ConversionUtils::convertImage(ImageView(bc1), RGBA8, alignment(1, 1)),
        ConversionUtils::convertImage(ImageView(rgba), UNKNOWN_PIXEL_FORMAT, alignment(1, 1)),
        ConversionUtils::convertImage(ImageView(rgba), BC3, alignment(1, 1)),
    };
    for (const Image& result : results)
    {
        EXPECT_EQ(result.getFormat(), UNKNOWN_PIXEL_FORMAT);
        EXPECT_EQ(result.getWidth(0), 0u);
        EXPECT_EQ(result.getDataPtr(), nullptr);
    }
    EXPECT_EQ(logs.count(), 3u);
    EXPECT_TRUE(logs.has(kUnknown, "ConversionUtils"));
}

TEST(ConvertImage, UnreadableLayoutsGiveZeroImages)
{
    ImageLogCapture logs;
    // The source bytes are not zero, so a zero result shows that nothing was copied.
    Image half(qvMemory::Buffer{1, 2, 3, 4, 5, 6, 7, 8}, 1, 1, 1, RGBA16F, 0, 0, 0);
    Image yuv411(qvMemory::Buffer{1, 2, 3, 4, 5, 6}, 4, 1, 1, YUV411, 0, 0, 0);
    const Image rgb = packedImage(RGB8, 4, 1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    struct Case
    {
        const Image* source;
        PIXEL_FORMAT target;
        unsigned int width;
        // Width times the target's byte size per unit: 4 * 3 = 12 for RGB8. For a YUV411 target 6
        // bytes are counted per pixel, giving 4 * 6 = 24.
        unsigned long long size;
    };
    // Even equal source and target formats give zeros here, for half floats as for YUV411.
    const Case cases[] = {
        {&half, RGBA8, 1, 4}, {&half, RGBA16F, 1, 8}, {&yuv411, RGB8, 4, 12}, {&yuv411, YUV411, 4, 24},
        {&rgb, YUV411, 4, 24},
    };
    for (const Case& c : cases)
    {
        const Image out = ConversionUtils::convertImage(ImageView(*c.source), c.target, alignment(1, 1));
        EXPECT_EQ(out.getFormat(), c.target);
        EXPECT_EQ(out.getWidth(0), c.width);
        // Fatal, since the loop below reads this many bytes.
        ASSERT_EQ(out.getDataByteSize(), c.size);
        for (unsigned long long i = 0; i < c.size; ++i)
            EXPECT_EQ(out.getDataPtr()[i], 0);
    }
    EXPECT_EQ(logs.count(), 5u);
    EXPECT_TRUE(logs.has(kUnsupported, "ConversionUtils"));

    // With a target outside every family, the dispatcher's refusal comes first.
    const Image refused = ConversionUtils::convertImage(ImageView(half), BC1, alignment(1, 1));
    EXPECT_EQ(refused.getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_TRUE(logs.has(kUnknown, "ConversionUtils"));
}

TEST(ConvertImage, DataShorterThanItsDescriptionIsRefused)
{
    ImageLogCapture logs;
    // 2 x 2 pixels of RGB8 need 12 bytes, two more than there are.
    const unsigned char bytes[10] = {};
    const ImageView view(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes), 10), 2, 2, 1, RGB8,
                         0, 0, 0);
    const Image out = ConversionUtils::convertImage(view, RGBA8, alignment(1, 1));
    EXPECT_EQ(out.getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_TRUE(logs.has("Asking a conversion of an image whose data is smaller than its description. Aborting.",
                         "ConversionUtils"));

    // Packed tightly, 2 x 2 pixels of YUV420 would fit into 10 bytes. With the luma plane rounded
    // up to 32 rows of 2 bytes, chroma starts only at byte 64, so the data is too short.
    const ImageView yuv(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes), 10), 2, 2, 1, YUV420,
                        0, 2, 0);
    EXPECT_EQ(ConversionUtils::convertImage(yuv, YUV422, alignment(1, 1)).getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_EQ(ConversionUtils::convertImage(yuv, RGB8, alignment(1, 1)).getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_EQ(logs.count(), 3u);
}

// Unpadded YUV <-> RGB byte targets, and those between the RGB byte layouts, go row by row (with the
// processor's vector units where it has them), padded ones through the family table: both roads give the
// same channel bytes on random images of odd sizes, rows of every length around the vector width included.
TEST(ConvertImage, RowRoadAndFamilyTableAgree)
{
    // A fixed seed, and a generator whose sequence the standard defines, make a failing image come
    // back on the next run.
    std::mt19937 random(5);
    struct Case
    {
        PIXEL_FORMAT from;
        PIXEL_FORMAT to;
    };
    const Case cases[] = {{YUV444, RGB8}, {YUV444, BGRA8}, {YUV422, BGR8}, {YUV422, RGBA8}, {YUV420, RGB8},
                          {YUV420, BGRA8}, {RGB8, YUV444}, {BGRA8, YUV444}, {RGB8, RGBA8}, {BGRA8, RGBA8},
                          {RGBA8, BGR8},   {BGR8, RGB8},    {RGBA8, RGBA8},  {BGR8, BGRA8}};
    for (const Case& c : cases)
        for (unsigned int width : {1u, 17u, 33u, 70u})
        {
            SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << ", width " << width);
            // An odd height leaves the last chroma row of a YUV420 source with a single luma row.
            const unsigned int height = 5;
            // Used here to lay out the source, not a result: it yields the unit, row and total
            // sizes of an unpadded image, including the partly filled units of odd widths.
            const ConversionTarget geometry(c.from, width, height, 1, 1);
            qvMemory::Buffer bytes(static_cast<size_t>(geometry.byteSize));
            for (size_t i = 0; i < bytes.getSize(); ++i)
                bytes[i] = static_cast<unsigned char>(random() & 0xFF);
            const Image source(std::move(bytes), width, height, 1, c.from, geometry.unitByteSize, geometry.rowByteSize,
                               static_cast<unsigned int>(geometry.byteSize));
            const Image rows = ConversionUtils::convertImage(ImageView(source), c.to, alignment(1, 1));
            // A pixel alignment of 8 makes every target pixel in the list 8 bytes long, which is
            // the padding that sends the conversion to the family table.
            const Image table = ConversionUtils::convertImage(ImageView(source), c.to, alignment(1, 8));
            ASSERT_EQ(rows.getFormat(), c.to);
            // The comparison below steps through this image by 8 bytes per pixel, so the padding
            // has to be confirmed first.
            ASSERT_EQ(table.getPixelByteSize(), 8u);
            const unsigned int channels = PixelFormatUtils::getFormatByteSize(c.to);
            for (unsigned int y = 0; y < height; ++y)
                for (unsigned int x = 0; x < width; ++x)
                    for (unsigned int k = 0; k < channels; ++k)
                        ASSERT_EQ(rows.getDataPtr()[y * rows.getRowByteSize(0) + x * channels + k],
                                  table.getDataPtr()[y * table.getRowByteSize(0) + x * 8 + k])
                            << "pixel " << x << ", " << y << " channel " << k;
        }
}
