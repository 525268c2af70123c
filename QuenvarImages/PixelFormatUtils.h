#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/PixelFormat.h>

namespace qvImages
{
    // Properties of the pixel formats. A byte size covers one unit: one pixel, one pixel group of the
    // subsampled YUV layouts or one 4 x 4 block.
    class QV_IMAGES_API PixelFormatUtils
    {
    public:
        PixelFormatUtils() = delete;

        // 1 for UNKNOWN_PIXEL_FORMAT and for values outside the enumeration.
        static unsigned int getFormatByteSize(PIXEL_FORMAT format);
        // Pixels covered by one unit across and down. YUV411 counts as 1 by 1: its six-byte unit is sized
        // like one pixel, only pixel access reads it as four.
        static unsigned int getFormatCompressionRatioWidth(PIXEL_FORMAT format);
        static unsigned int getFormatCompressionRatioHeight(PIXEL_FORMAT format);
        // Subsampled YUV layouts and block formats.
        static bool isFormatCompressed(PIXEL_FORMAT format);
        static bool isFormatFloatingPoint(PIXEL_FORMAT format);
        static bool hasAlpha(PIXEL_FORMAT format);
        // Any format the query does not map is returned unchanged.
        static PIXEL_FORMAT getRgbFromBgrFormat(PIXEL_FORMAT format);
        static PIXEL_FORMAT getEquivalentAlphaFormat(PIXEL_FORMAT format);
        static PIXEL_FORMAT getEquivalentNoAlphaFormat(PIXEL_FORMAT format);

        // Bytes of one row of units of a level `width` pixels wide, rounded up to whole units: a partial
        // block or pixel group still takes a whole unit.
        static unsigned int getDerivedRowByteSize(PIXEL_FORMAT format, unsigned int width, unsigned int unitByteSize);
        // Bytes of one slice: whole rows of units, rounded up like the width. For YUV420 the slice holds
        // the luma plane of the height rounded up to 16 rows and the chroma rows.
        static unsigned int getDerivedSliceByteSize(PIXEL_FORMAT format, unsigned int height, unsigned int rowByteSize);
        // Height rounded up to a multiple of 16: the rows of a YUV420 luma plane.
        static unsigned int getYuv420AlignedHeight(unsigned int height);
    };
}
