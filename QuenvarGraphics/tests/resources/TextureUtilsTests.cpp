/*
 * Pins down the format helpers with tables of inputs and expected results, without creating any
 * texture or graphics device. Many rows give formats as plain numbers that are cast to the enum,
 * so a change in the enum's numbering shows up as a failure. The tables cover sizes and channel
 * counts, conversions between related formats, compatibility with render roles, mip counts and the
 * mapping from image formats. Rows for unlisted or out-of-range input fix the fallback results as
 * well.
 */
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <gtest/gtest.h>

using namespace qvGraphics;

namespace
{
    // Turns a table number into a format without any check, which also allows values that the enum
    // does not name.
    FORMAT f(unsigned int value) { return static_cast<FORMAT>(value); }

    struct SizeCase
    {
        unsigned int format;
        unsigned int bytes;
        unsigned int channels;
    };

    TEST(TextureUtils, ByteSizesAndChannelCountsFollowTheFormatGroups)
    {
        // Each row holds a format, its bytes per texel and its channel count. The row for 200
        // fixes the fallback for an unknown value: one byte and one channel, the same as for 0.
        const SizeCase cases[] = {
            {0, 1, 1}, {2, 16, 4}, {6, 12, 3}, {10, 8, 4}, {16, 8, 2}, {20, 8, 2}, {24, 4, 4}, {26, 4, 3},
            {28, 4, 4}, {35, 4, 2}, {41, 4, 1}, {45, 4, 2}, {49, 2, 2}, {54, 2, 1}, {61, 1, 1}, {65, 1, 1},
            {66, 2, 3}, {67, 4, 3}, {68, 4, 2}, {71, 2, 3}, {74, 4, 4}, {77, 4, 4}, {80, 2, 3}, {83, 4, 4},
            {200, 1, 1},
            // The blue-first formats hold as many channels as their red-first peers, and the 16-bit ones are two
            // bytes wide.
            {85, 2, 3}, {86, 2, 4}, {87, 4, 4}, {88, 4, 4}};
        for (const SizeCase& c : cases)
        {
            EXPECT_EQ(TextureUtils::getFormatByteSize(f(c.format)), c.bytes) << c.format;
            EXPECT_EQ(TextureUtils::getFormatChannelCount(f(c.format)), c.channels) << c.format;
        }
        EXPECT_EQ(TextureUtils::getFormatPlaneCount(D24_UNORM_S8_UINT), 2u);
        EXPECT_EQ(TextureUtils::getFormatPlaneCount(R24_UNORM_X8_TYPELESS), 2u);
        EXPECT_EQ(TextureUtils::getFormatPlaneCount(R24G8_TYPELESS), 1u);
        // Plane count and stencil support are separate matters: this format passes the stencil
        // check further down and still counts as one plane.
        EXPECT_EQ(TextureUtils::getFormatPlaneCount(D32_FLOAT_S8X24_UINT), 1u);
    }

    TEST(TextureUtils, EquivalentFormatsMapTheListedFormatsAndKeepTheOthers)
    {
        struct Case
        {
            // The helper under test, held as a function pointer so that one loop can run all the
            // conversions.
            FORMAT (*operation)(FORMAT);
            unsigned int from;
            unsigned int to;
        };
        // Rows with equal numbers show that a format without a counterpart, or one already
        // converted, comes back unchanged: 28 becomes 29 in the sRGB conversion, and 29 stays 29.
        const Case cases[] = {
            {TextureUtils::getFormatSrgbEquivalent, 28, 29}, {TextureUtils::getFormatSrgbEquivalent, 29, 29},
            {TextureUtils::getFormatSrgbEquivalent, 30, 29}, {TextureUtils::getFormatSrgbEquivalent, 45, 46},
            {TextureUtils::getFormatSrgbEquivalent, 55, 54}, {TextureUtils::getFormatSrgbEquivalent, 71, 72},
            {TextureUtils::getFormatSrgbEquivalent, 76, 78}, {TextureUtils::getFormatSrgbEquivalent, 2, 2},
            {TextureUtils::getFormatRgbEquivalent, 29, 28}, {TextureUtils::getFormatRgbEquivalent, 72, 71},
            {TextureUtils::getFormatRgbEquivalent, 40, 41}, {TextureUtils::getFormatRgbEquivalent, 71, 71},
            {TextureUtils::getFormatTypelessEquivalent, 20, 19}, {TextureUtils::getFormatTypelessEquivalent, 32, 27},
            {TextureUtils::getFormatTypelessEquivalent, 43, 39}, {TextureUtils::getFormatTypelessEquivalent, 56, 53},
            {TextureUtils::getFormatTypelessEquivalent, 57, 57}, {TextureUtils::getFormatTypelessEquivalent, 84, 82},
            {TextureUtils::getFormatDepthEquivalent, 21, 20}, {TextureUtils::getFormatDepthEquivalent, 41, 40},
            {TextureUtils::getFormatDepthEquivalent, 46, 45}, {TextureUtils::getFormatDepthEquivalent, 54, 55},
            {TextureUtils::getFormatDepthEquivalent, 28, 28},
            {TextureUtils::getFormatUncompressedEquivalent, 81, 31}, {TextureUtils::getFormatUncompressedEquivalent, 28, 28},
            {TextureUtils::getFormatUncompressedEquivalent, 79, 27}, {TextureUtils::getFormatUncompressedEquivalent, 83, 28},
            {TextureUtils::getFormatUncompressedEquivalent, 78, 29},
            {TextureUtils::getFormatWithAlphaEquivalent, 6, 2}, {TextureUtils::getFormatWithAlphaEquivalent, 8, 4},
            {TextureUtils::getFormatWithAlphaEquivalent, 9, 9}};
        // Failures print the row's index, counted from zero, since several rows share the same
        // numbers.
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
            EXPECT_EQ(cases[i].operation(f(cases[i].from)), f(cases[i].to)) << "case " << i;
    }

    TEST(TextureUtils, PredicatesAndRenderRoles)
    {
        EXPECT_TRUE(TextureUtils::isFormatOver255(R8G8B8A8_UNORM));
        EXPECT_TRUE(TextureUtils::isFormatOver255(BC1_UNORM_SRGB));
        // Being compressed is not enough: the typeless BC1 is refused here while its sRGB form is
        // accepted, and the 16-bit and 5-6-5 formats are refused too.
        EXPECT_FALSE(TextureUtils::isFormatOver255(BC1_TYPELESS));
        EXPECT_FALSE(TextureUtils::isFormatOver255(R16G16B16A16_UNORM));
        EXPECT_TRUE(TextureUtils::isFormatOver255(B8G8R8A8_UNORM));
        EXPECT_TRUE(TextureUtils::isFormatOver255(B8G8R8X8_UNORM));
        EXPECT_FALSE(TextureUtils::isFormatOver255(B5G6R5_UNORM));
        EXPECT_TRUE(TextureUtils::isFormatCompressed(BC1_TYPELESS));
        EXPECT_TRUE(TextureUtils::isFormatCompressed(BC5_SNORM));
        EXPECT_FALSE(TextureUtils::isFormatCompressed(B5G6R5_UNORM));
        EXPECT_TRUE(TextureUtils::isFormatCompatibleWithStencil(D24_UNORM_S8_UINT));
        EXPECT_TRUE(TextureUtils::isFormatCompatibleWithStencil(D32_FLOAT_S8X24_UINT));
        EXPECT_FALSE(TextureUtils::isFormatCompatibleWithStencil(D32_FLOAT));

        struct Case
        {
            unsigned int format;
            TEX_RENDER_FLAG flag;
            // Kept as a plain number so that rows can use 0 or combined flags; it is cast to the
            // enum at the call.
            unsigned int bind;
            bool compatible;
        };
        // The answer depends on the bind flags as well as on the format: 27 without a render role
        // fails when bound as a shader resource and passes with no binding. The last row uses a
        // flag value outside the named roles, which is accepted.
        const Case cases[] = {
            {27, NO_RENDER, BIND_SHADER_RESOURCE, false}, {27, NO_RENDER, 0, true},
            {40, NO_RENDER, BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL, false}, {41, NO_RENDER, BIND_SHADER_RESOURCE, true},
            {6, RENDER_TARGET, 0, false}, {6, RENDER_TARGET, BIND_RENDER_TARGET, false}, {28, RENDER_TARGET, 0, true},
            {71, RENDER_TARGET, 0, false}, {41, DEPTH_RENDER_TARGET, 0, true}, {28, DEPTH_RENDER_TARGET, 0, false},
            {20, DEPTH_RENDER_TARGET, 0, true}, {28, static_cast<TEX_RENDER_FLAG>(5), 0, true}};
        for (const Case& c : cases)
            EXPECT_EQ(TextureUtils::isFormatCompatibleForRenderFlag(f(c.format), c.flag, static_cast<BUFFER_BIND_FLAG>(c.bind)),
                      c.compatible)
                << c.format << " " << c.flag;
    }

    TEST(TextureUtils, NeededMipsCountTheLongestSide)
    {
        // The longest side decides: 1024 halves down to 1 in 10 steps, which makes 11 levels.
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(1024, 512, 1, true), 11);
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(1, 1, 1, false), 1);
        // The last argument decides whether the third size counts. With false, 1000 is the longest
        // side and gives 10 levels; with true it is ignored and 300 gives 9.
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(300, 200, 1000, false), 10);
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(300, 200, 1000, true), 9);
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(3, 600, 1, false), 10);
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(256, 256, 1, false), 9);
        // Zero and negative sizes never lower the result below one level, and a valid side still
        // counts beside them: 4 gives 3.
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(0, 0, 0, false), 1);
        EXPECT_EQ(TextureUtils::getNeededMipsForSize(0, 4, -3, false), 3);
    }

    TEST(TextureUtils, ImagePixelFormatsBecomeTheirTextureFormats)
    {
        struct Case
        {
            qvImages::PIXEL_FORMAT image;
            FORMAT texture;
        };
        // Three-channel 8-bit images map to four-channel textures, so their data has to be widened
        // before upload, while RGB32F keeps its three channels. YUV420 and the unknown format both
        // fall back to R8G8B8A8_UNORM.
        const Case cases[] = {
            {qvImages::RGB8, R8G8B8A8_UNORM}, {qvImages::RGBA8, R8G8B8A8_UNORM}, {qvImages::BGR8, B8G8R8A8_UNORM},
            {qvImages::BGRA8, B8G8R8A8_UNORM}, {qvImages::RGBA16F, R16G16B16A16_FLOAT}, {qvImages::RGB32F, R32G32B32_FLOAT},
            {qvImages::RGBA32F, R32G32B32A32_FLOAT}, {qvImages::BC1, BC1_UNORM}, {qvImages::BC2, BC2_UNORM},
            {qvImages::BC3, BC3_UNORM}, {qvImages::BC4, BC4_UNORM}, {qvImages::BC5, BC5_UNORM},
            {qvImages::YUV420, R8G8B8A8_UNORM}, {qvImages::UNKNOWN_PIXEL_FORMAT, R8G8B8A8_UNORM}};
        for (const Case& c : cases)
            EXPECT_EQ(TextureUtils::getFormatFromImageFormat(c.image), c.texture) << c.image;
    }
}
