#pragma once

#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/PixelFormat.h>
#include <QuenvarMaths/Vector.h>

namespace qvImages
{
    // The grouping by which pixel and image conversions are chosen. RGBA16F counts as three float
    // channels: its alpha is neither read nor produced by the conversions.
    enum class ConversionFamily : unsigned int
    {
        RGB_BYTES = 0,
        RGBA_BYTES = 1,
        FLOAT_RGB = 2,
        FLOAT_RGBA = 3,
        BGR_BYTES = 4,
        BGRA_BYTES = 5,
        YUV_BYTES = 6,
        NO_FAMILY = 7
    };

    class QV_IMAGES_API ConversionUtils
    {
    public:
        ConversionUtils() = delete;

        static ConversionFamily getConversionFamily(PIXEL_FORMAT format);

        // The value that format `to` would store for a pixel stored as `value` in format `from`. Block
        // formats and unknown values are refused with a message and the value comes back unchanged.
        static qvMaths::Vector convertPixel(const qvMaths::Vector& value, PIXEL_FORMAT from, PIXEL_FORMAT to);

        // Level 0 of element 0 (its first slice) of the source in another format, laid out with the row and
        // pixel alignment of the layout; the result has one level of depth 1 and clear flags. Block formats
        // and unknown values are refused with an empty Image; RGBA16F and YUV411 sources, and YUV411
        // targets, give a zero-filled image of the target layout after a message. RGBA16F targets are
        // written as four half floats. A source whose bytes do not cover its description, or a result too
        // large to describe, gives an empty Image after a message.
        static Image convertImage(const ImageView& source, PIXEL_FORMAT target, const AlignmentDescriptor& layout);

        // Colour matrices on pixel values (8-bit channels as 0..255, floats as 0..1); results are bytes
        // with w = 255, or floats with w = 1 for yuvToFloatRgb.
        static float quantizeToByte(float value);
        static qvMaths::Vector rgbToYuv(const qvMaths::Vector& value);
        static qvMaths::Vector bgrToYuv(const qvMaths::Vector& value);
        static qvMaths::Vector floatRgbToYuv(const qvMaths::Vector& value);
        static qvMaths::Vector yuvToRgb(const qvMaths::Vector& value);
        static qvMaths::Vector yuvToBgr(const qvMaths::Vector& value);
        static qvMaths::Vector yuvToFloatRgb(const qvMaths::Vector& value);
    };
}
