/*
 * Pins down the properties of the pixel formats and the byte sizes derived from them. One table
 * holds a row per format value, and a single test runs every PixelFormatUtils query against it; a
 * second test checks how row and slice sizes round partial units up. A new or changed format needs
 * its table row updated along with the code.
 */
#include <QuenvarImages/PixelFormatUtils.h>

#include <gtest/gtest.h>

using namespace qvImages;

namespace
{
    struct FormatRow
    {
        // The raw number rather than the enumerator, so renumbering the formats fails the test and
        // values without a name can be listed.
        unsigned int value;
        // The byte size belongs to one unit and the ratios give the pixels it spans: value 9 has 4
        // bytes for 2 pixels across, value 12 has 8 bytes for a 4 x 4 block.
        unsigned int byteSize, ratioWidth, ratioHeight;
        bool compressed, floatingPoint, alpha;
        // A format without a counterpart maps to itself: 7 drops its alpha to become 6, but 5
        // stays 5 although it has alpha.
        unsigned int rgbFromBgr, withAlpha, withoutAlpha;
    };

    // Unknown values (17, 1000) behave as UNKNOWN for the properties and are kept by the mappings.
    const FormatRow kRows[] = {
        {0, 1, 1, 1, false, false, false, 0, 0, 0},
        {1, 3, 1, 1, false, false, false, 1, 2, 1},
        {2, 4, 1, 1, false, false, true, 2, 2, 1},
        {3, 3, 1, 1, false, false, false, 1, 4, 3},
        {4, 4, 1, 1, false, false, true, 2, 4, 3},
        {5, 8, 1, 1, false, true, true, 5, 5, 5},
        {6, 12, 1, 1, false, true, false, 6, 7, 6},
        {7, 16, 1, 1, false, true, true, 7, 7, 6},
        {8, 3, 1, 1, false, false, false, 8, 8, 8},
        {9, 4, 2, 1, true, false, false, 9, 9, 9},
        {10, 6, 2, 2, true, false, false, 10, 10, 10},
        {11, 6, 1, 1, true, false, false, 11, 11, 11},
        {12, 8, 4, 4, true, false, false, 12, 12, 12},
        {13, 16, 4, 4, true, false, false, 13, 13, 13},
        {14, 16, 4, 4, true, false, false, 14, 14, 14},
        {15, 8, 4, 4, true, false, false, 15, 15, 15},
        {16, 16, 4, 4, true, false, false, 16, 16, 16},
        {17, 1, 1, 1, false, false, false, 17, 17, 17},
        {1000, 1, 1, 1, false, false, false, 1000, 1000, 1000},
    };
}

TEST(PixelFormatUtils, PropertiesOfEveryFormat)
{
    for (const FormatRow& row : kRows)
    {
        const PIXEL_FORMAT f = static_cast<PIXEL_FORMAT>(row.value);
        SCOPED_TRACE(row.value);
        EXPECT_EQ(PixelFormatUtils::getFormatByteSize(f), row.byteSize);
        EXPECT_EQ(PixelFormatUtils::getFormatCompressionRatioWidth(f), row.ratioWidth);
        EXPECT_EQ(PixelFormatUtils::getFormatCompressionRatioHeight(f), row.ratioHeight);
        EXPECT_EQ(PixelFormatUtils::isFormatCompressed(f), row.compressed);
        EXPECT_EQ(PixelFormatUtils::isFormatFloatingPoint(f), row.floatingPoint);
        EXPECT_EQ(PixelFormatUtils::hasAlpha(f), row.alpha);
        EXPECT_EQ(static_cast<unsigned int>(PixelFormatUtils::getRgbFromBgrFormat(f)), row.rgbFromBgr);
        EXPECT_EQ(static_cast<unsigned int>(PixelFormatUtils::getEquivalentAlphaFormat(f)), row.withAlpha);
        EXPECT_EQ(static_cast<unsigned int>(PixelFormatUtils::getEquivalentNoAlphaFormat(f)), row.withoutAlpha);
    }
}

// The last argument is the unit's byte size for a row, but the row's byte size for a slice. The
// YUV420 slice below is (16 + 5) * 8 = 168 bytes: its chroma part is counted with the full height
// of 5 rows.
TEST(PixelFormatUtils, DerivedSizesRoundUpToWholeUnits)
{
    // A 6-pixel-wide BC1 row is two whole blocks; 6 rows are two block rows.
    EXPECT_EQ(PixelFormatUtils::getDerivedRowByteSize(BC1, 6, 8), 16u);
    EXPECT_EQ(PixelFormatUtils::getDerivedSliceByteSize(BC1, 6, 16), 32u);
    // A single pixel still occupies a whole 16-byte block.
    EXPECT_EQ(PixelFormatUtils::getDerivedRowByteSize(BC3, 1, 16), 16u);
    // Five pixels need three two-pixel units of 4 bytes.
    EXPECT_EQ(PixelFormatUtils::getDerivedRowByteSize(YUV422, 5, 4), 12u);
    EXPECT_EQ(PixelFormatUtils::getDerivedRowByteSize(RGB8, 7, 3), 21u);
    // YUV420: luma plane of the height rounded up to 16 rows, then chroma.
    EXPECT_EQ(PixelFormatUtils::getDerivedSliceByteSize(YUV420, 5, 8), 168u);
    // A height that is already a multiple of 16 stays as it is; one row more moves to the next
    // multiple.
    EXPECT_EQ(PixelFormatUtils::getYuv420AlignedHeight(16), 16u);
    EXPECT_EQ(PixelFormatUtils::getYuv420AlignedHeight(17), 32u);
}
