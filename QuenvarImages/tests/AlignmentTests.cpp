/*
 * Checks size rounding and the routines that copy pixels between buffers with different strides.
 * Inputs are small numbered bytes, so an expected array shows where each source byte must land.
 * Where padding matters, the destination is prefilled with a marker value, which makes a stray
 * write visible. The copy calls take destination before source, for the pointers and for the
 * strides alike.
 */
#include <QuenvarImages/AlignmentUtils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvImages;

TEST(AlignmentUtils, AlignedSize)
{
    EXPECT_EQ(AlignmentUtils::getAlignedSize(12, 4), 12u);
    EXPECT_EQ(AlignmentUtils::getAlignedSize(13, 4), 16u);
    EXPECT_EQ(AlignmentUtils::getAlignedSize(0, 256), 0u);
    EXPECT_EQ(AlignmentUtils::getAlignedSize(257, 256), 512u);
    EXPECT_EQ(AlignmentUtils::getAlignedSize(7, 1), 7u);
    // An alignment of 0 leaves the size as it is, just as 1 does, instead of dividing by zero.
    EXPECT_EQ(AlignmentUtils::getAlignedSize(7, 0), 7u);
}

TEST(AlignmentUtils, PixelsAndRowsIntoNarrowerPixels)
{
    // Two RGBA8 pixels per row, two rows, into 3-byte pixels with an 8-byte row stride.
    const unsigned char src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<unsigned char> dst(16, 0xEE);
    // After the 2 x 2 size come the destination strides 3 and 8, then the source strides 4 and 8.
    // Two 3-byte pixels fill 6 of 8 bytes, so the last 2 of each row keep 0xEE.
    AlignmentUtils::realignPixelsAndRows(dst.data(), src, 2, 2, 3, 8, 4, 8);
    const std::vector<unsigned char> expected = {1, 2, 3, 5, 6, 7, 0xEE, 0xEE, 9, 10, 11, 13, 14, 15, 0xEE, 0xEE};
    EXPECT_EQ(dst, expected);
}

TEST(AlignmentUtils, WiderPixelsKeepTheirExtraBytes)
{
    const unsigned char src[6] = {1, 2, 3, 4, 5, 6};
    std::vector<unsigned char> dst(8, 255);
    AlignmentUtils::realignPixels(dst.data(), src, 2, 1, 4, 3);
    EXPECT_EQ(dst, (std::vector<unsigned char>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(AlignmentUtils, ReorderExchangesFirstAndThirdChannels)
{
    const unsigned char bgr[3] = {1, 2, 3};
    unsigned char rgb[3] = {};
    AlignmentUtils::realignPixelsReorderRgb(rgb, bgr, 1, 1, 3, 3, 1);
    EXPECT_EQ(rgb[0], 3);
    EXPECT_EQ(rgb[1], 2);
    EXPECT_EQ(rgb[2], 1);

    // BGRA8 rows with padding into packed RGBA8; alpha keeps its place.
    const unsigned char bgra[12] = {10, 20, 30, 40, 50, 60, 70, 80, 0, 0, 0, 0};
    unsigned char rgba[8] = {};
    // Output rows are 4 bytes apart and source rows 6, so row 1 is written at byte 4.
    AlignmentUtils::realignPixelsAndRowsReorderRgb(rgba, bgra, 1, 2, 4, 4, 4, 6, 1);
    const unsigned char expected[8] = {30, 20, 10, 40, 0, 0, 0, 0};
    // Second row starts at source offset 6: bytes 70, 80, 0, 0.
    const unsigned char expectedSecond[4] = {0, 80, 70, 0};
    EXPECT_EQ(0, std::memcmp(rgba, expected, 4));
    EXPECT_EQ(0, std::memcmp(rgba + 4, expectedSecond, 4));

    // Float channels (4 bytes each) exchange as a whole.
    const float floats[3] = {1.0f, 2.0f, 3.0f};
    float swapped[3] = {};
    AlignmentUtils::realignPixelsReorderRgb(reinterpret_cast<unsigned char*>(swapped),
                                            reinterpret_cast<const unsigned char*>(floats), 1, 1, 12, 12, 4);
    EXPECT_EQ(swapped[0], 3.0f);
    EXPECT_EQ(swapped[2], 1.0f);
}

TEST(AlignmentUtils, RowsAndEmptyCopies)
{
    const unsigned char src[6] = {1, 2, 3, 4, 5, 6};
    std::vector<unsigned char> dst(8, 9);
    AlignmentUtils::realignRows(dst.data(), src, 2, 4, 3);
    EXPECT_EQ(dst, (std::vector<unsigned char>{1, 2, 3, 9, 4, 5, 6, 9}));

    std::vector<unsigned char> untouched(4, 7);
    // A zero width, height or row count must write nothing, even with valid pointers and strides.
    AlignmentUtils::realignPixelsAndRows(untouched.data(), src, 0, 3, 1, 1, 1, 1);
    AlignmentUtils::realignPixels(untouched.data(), src, 3, 0, 1, 1);
    AlignmentUtils::realignRows(untouched.data(), src, 0, 4, 4);
    EXPECT_EQ(untouched, (std::vector<unsigned char>(4, 7)));
}
