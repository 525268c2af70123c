/*
 * Answers questions about pixel formats from one constant table with a row per format, and derives
 * row and slice byte sizes from it. The format queries go through traitsOf, which sends values
 * outside the enumeration to the first row, so no query indexes past the table. The size functions
 * build on the ratios in that table, with YUV420 slices handled apart through its aligned luma
 * height.
 */
#include <QuenvarImages/PixelFormatUtils.h>

namespace qvImages
{
    namespace
    {
        // One table row. The initialisers are positional, so reordering these fields silently
        // changes the meaning of the rows.
        struct FormatTraits
        {
            // Bytes of one unit, which is a pixel for plain formats and a whole block for the BC
            // formats.
            unsigned int byteSize;
            // Pixels one unit spans across, by which widths are divided; it must not be 0, and the
            // unknown format therefore has 1.
            unsigned int ratioWidth;
            unsigned int ratioHeight;
            bool compressed;
            bool floatingPoint;
            bool alpha;
            // The three mappings name the format itself where there is nothing to change, so
            // callers can apply them without testing first. RGBA16F maps to itself even without
            // alpha, as the enumeration has no three-channel half format.
            PIXEL_FORMAT rgbFromBgr;
            PIXEL_FORMAT withAlpha;
            PIXEL_FORMAT withoutAlpha;
        };

        // Indexed by format value.
        constexpr FormatTraits kTraits[] = {
            {1, 1, 1, false, false, false, UNKNOWN_PIXEL_FORMAT, UNKNOWN_PIXEL_FORMAT, UNKNOWN_PIXEL_FORMAT},
            {3, 1, 1, false, false, false, RGB8, RGBA8, RGB8},
            {4, 1, 1, false, false, true, RGBA8, RGBA8, RGB8},
            {3, 1, 1, false, false, false, RGB8, BGRA8, BGR8},
            {4, 1, 1, false, false, true, RGBA8, BGRA8, BGR8},
            {8, 1, 1, false, true, true, RGBA16F, RGBA16F, RGBA16F},
            {12, 1, 1, false, true, false, RGB32F, RGBA32F, RGB32F},
            {16, 1, 1, false, true, true, RGBA32F, RGBA32F, RGB32F},
            {3, 1, 1, false, false, false, YUV444, YUV444, YUV444},
            {4, 2, 1, true, false, false, YUV422, YUV422, YUV422},
            {6, 2, 2, true, false, false, YUV420, YUV420, YUV420},
            {6, 1, 1, true, false, false, YUV411, YUV411, YUV411},
            {8, 4, 4, true, false, false, BC1, BC1, BC1},
            {16, 4, 4, true, false, false, BC2, BC2, BC2},
            {16, 4, 4, true, false, false, BC3, BC3, BC3},
            {8, 4, 4, true, false, false, BC4, BC4, BC4},
            {16, 4, 4, true, false, false, BC5, BC5, BC5},
        };
        constexpr unsigned int kFormatCount = sizeof(kTraits) / sizeof(kTraits[0]);
        // Catches a row that was forgotten or added, but not two rows in the wrong order; those
        // must follow the enumeration's values by hand.
        static_assert(kFormatCount == BC5 + 1, "one entry per pixel format");

        // Values outside the enumeration behave like UNKNOWN_PIXEL_FORMAT, except that the mapping queries
        // return them unchanged.
        const FormatTraits& traitsOf(PIXEL_FORMAT format)
        {
            // The cast makes the test unsigned, so one comparison covers any value outside the
            // table.
            return kTraits[static_cast<unsigned int>(format) < kFormatCount ? format : UNKNOWN_PIXEL_FORMAT];
        }

        bool known(PIXEL_FORMAT format) { return static_cast<unsigned int>(format) < kFormatCount; }
    }

    unsigned int PixelFormatUtils::getFormatByteSize(PIXEL_FORMAT format) { return traitsOf(format).byteSize; }

    unsigned int PixelFormatUtils::getFormatCompressionRatioWidth(PIXEL_FORMAT format)
    {
        return traitsOf(format).ratioWidth;
    }

    unsigned int PixelFormatUtils::getFormatCompressionRatioHeight(PIXEL_FORMAT format)
    {
        return traitsOf(format).ratioHeight;
    }

    bool PixelFormatUtils::isFormatCompressed(PIXEL_FORMAT format) { return traitsOf(format).compressed; }

    bool PixelFormatUtils::isFormatFloatingPoint(PIXEL_FORMAT format) { return traitsOf(format).floatingPoint; }

    bool PixelFormatUtils::hasAlpha(PIXEL_FORMAT format) { return traitsOf(format).alpha; }

    PIXEL_FORMAT PixelFormatUtils::getRgbFromBgrFormat(PIXEL_FORMAT format)
    {
        // Row 0 maps to the unknown format, so an out-of-range value must be caught here to come
        // back unchanged: 99 stays 99. The two functions below do the same.
        return known(format) && format != UNKNOWN_PIXEL_FORMAT ? traitsOf(format).rgbFromBgr : format;
    }

    PIXEL_FORMAT PixelFormatUtils::getEquivalentAlphaFormat(PIXEL_FORMAT format)
    {
        return known(format) && format != UNKNOWN_PIXEL_FORMAT ? traitsOf(format).withAlpha : format;
    }

    PIXEL_FORMAT PixelFormatUtils::getEquivalentNoAlphaFormat(PIXEL_FORMAT format)
    {
        return known(format) && format != UNKNOWN_PIXEL_FORMAT ? traitsOf(format).withoutAlpha : format;
    }

    unsigned int PixelFormatUtils::getDerivedRowByteSize(PIXEL_FORMAT format, unsigned int width,
                                                         unsigned int unitByteSize)
    {
        const unsigned int ratio = getFormatCompressionRatioWidth(format);
        // Rounds up by testing the remainder, because adding ratio - 1 first could wrap for a very
        // large width. A BC1 row of 6 pixels gives 1 + 1 = 2 units of 8 bytes, so 16.
        return (width / ratio + (width % ratio != 0 ? 1u : 0u)) * unitByteSize;
    }

    unsigned int PixelFormatUtils::getDerivedSliceByteSize(PIXEL_FORMAT format, unsigned int height,
                                                           unsigned int rowByteSize)
    {
        if (format == YUV420)
            return (getYuv420AlignedHeight(height) + height) * rowByteSize;
        const unsigned int ratio = getFormatCompressionRatioHeight(format);
        // Counts rows of units, so a BC level 6 pixels high has two rows of blocks.
        return (height / ratio + (height % ratio != 0 ? 1u : 0u)) * rowByteSize;
    }

    unsigned int PixelFormatUtils::getYuv420AlignedHeight(unsigned int height)
    {
        // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 20 becomes 32,
        // 16 stays 16 and 0 stays 0. getPixel finds the start of the chroma plane with this value,
        // so a change here moves where chroma is read.
        return (height + 15u) & ~15u;
    }
}
