/*
 * Converts single pixels, held as four-component vectors, from one pixel format to another.
 * Formats are first reduced to families through a table, and convertPixel then chooses its road
 * from the two families alone. Pairs with YUV on one side go through the matrix wrappers, which
 * deal with channel order, scale and the fourth component around ColourMatrices. The other pairs
 * are brought to R, G, B, A order, rescaled, given an alpha and put into the target's order.
 */
#include <QuenvarImages/ConversionUtils.h>

#include <QuenvarImages/ColourMatrices.h>
#include <QuenvarImages/LogManager.h>

namespace qvImages
{
    namespace
    {
        using qvMaths::Vector;
        using Family = ConversionFamily;

        // Indexed by the numeric value of PIXEL_FORMAT, so the entries must stay in the order of
        // that enum; a value past the end counts as NO_FAMILY.
        constexpr Family kFamilies[] = {
            Family::NO_FAMILY,  Family::RGB_BYTES,  Family::RGBA_BYTES, Family::BGR_BYTES, Family::BGRA_BYTES,
            Family::FLOAT_RGB,  Family::FLOAT_RGB,  Family::FLOAT_RGBA, Family::YUV_BYTES, Family::YUV_BYTES,
            Family::YUV_BYTES,  Family::YUV_BYTES,
        };

        Vector fromTriple(const ColourMatrices::Triple& t, float w) { return Vector(t.a, t.b, t.c, w); }

        float q(float v) { return ColourMatrices::quantizeToByte(v); }

        // Pixel values of the byte families as (R, G, B, A) floats 0..255; floats as 0..1 with alpha.
        bool isBytes(Family family) { return family != Family::FLOAT_RGB && family != Family::FLOAT_RGBA; }
        bool hasAlphaChannel(Family family)
        {
            return family == Family::RGBA_BYTES || family == Family::BGRA_BYTES || family == Family::FLOAT_RGBA;
        }
        bool isBgr(Family family) { return family == Family::BGR_BYTES || family == Family::BGRA_BYTES; }
    }

    ConversionFamily ConversionUtils::getConversionFamily(PIXEL_FORMAT format)
    {
        // As an unsigned number a negative value becomes a huge one, so the single upper bound
        // below refuses it too.
        const unsigned int value = static_cast<unsigned int>(format);
        return value < sizeof(kFamilies) / sizeof(kFamilies[0]) ? kFamilies[value] : Family::NO_FAMILY;
    }

    float ConversionUtils::quantizeToByte(float value) { return q(value); }

    Vector ConversionUtils::rgbToYuv(const Vector& v) { return fromTriple(ColourMatrices::rgbToYuv(v.x, v.y, v.z), 255.0f); }

    Vector ConversionUtils::bgrToYuv(const Vector& v) { return fromTriple(ColourMatrices::rgbToYuv(v.z, v.y, v.x), 255.0f); }

    Vector ConversionUtils::floatRgbToYuv(const Vector& v)
    {
        // The matrix works on byte-scale channels, so the 0..1 floats are quantised before it and
        // not after.
        return fromTriple(ColourMatrices::rgbToYuv(q(v.x), q(v.y), q(v.z)), 255.0f);
    }

    Vector ConversionUtils::yuvToRgb(const Vector& v) { return fromTriple(ColourMatrices::yuvToRgb(v.x, v.y, v.z), 255.0f); }

    Vector ConversionUtils::yuvToBgr(const Vector& v)
    {
        const ColourMatrices::Triple rgb = ColourMatrices::yuvToRgb(v.x, v.y, v.z);
        return Vector(rgb.c, rgb.b, rgb.a, 255.0f);
    }

    Vector ConversionUtils::yuvToFloatRgb(const Vector& v)
    {
        return fromTriple(ColourMatrices::yuvToFloatRgb(v.x, v.y, v.z), 1.0f);
    }

    Vector ConversionUtils::convertPixel(const Vector& value, PIXEL_FORMAT from, PIXEL_FORMAT to)
    {
        const Family source = getConversionFamily(from);
        const Family target = getConversionFamily(to);
        if (source == Family::NO_FAMILY || target == Family::NO_FAMILY)
        {
            LogManager::getInstanceRef().log("Requested a conversion with an unknown in / out format. Currently, "
                                             "BC format are not supported. Aborting.",
                                             "ConversionUtils");
            return value;
        }
        // Different formats can share a family, for instance two YUV layouts; they differ in how
        // pixels are stored, not in the value of one pixel.
        if (source == target)
            return value;

        if (source == Family::YUV_BYTES)
        {
            if (!isBytes(target))
                return yuvToFloatRgb(value);
            return isBgr(target) ? yuvToBgr(value) : yuvToRgb(value);
        }
        if (target == Family::YUV_BYTES)
        {
            if (!isBytes(source))
                return floatRgbToYuv(value);
            return isBgr(source) ? bgrToYuv(value) : rgbToYuv(value);
        }

        // Between the RGB families: bring the value to R, G, B, A in the source's own scale.
        float r = isBgr(source) ? value.z : value.x;
        float g = value.y;
        float b = isBgr(source) ? value.x : value.z;
        // Alpha survives only if both sides have it; otherwise the result is opaque in the
        // target's scale, 255 for bytes and 1 for floats.
        const bool alphaKept = hasAlphaChannel(source) && hasAlphaChannel(target);
        float a = value.w;

        // Returns without the BGR exchange below because neither float family is BGR. A byte of 51
        // becomes 0.2.
        if (isBytes(source) && !isBytes(target))
        {
            r /= 255.0f;
            g /= 255.0f;
            b /= 255.0f;
            a = alphaKept ? a / 255.0f : 1.0f;
            return Vector(r, g, b, a);
        }
        if (!isBytes(source) && isBytes(target))
        {
            r = q(r);
            g = q(g);
            b = q(b);
            a = alphaKept ? q(a) : 255.0f;
        }
        else if (!isBytes(source))
            a = alphaKept ? a : 1.0f;
        else
            a = alphaKept ? a : 255.0f;

        // BGRA (10, 20, 30, 40) to RGBA has r = 30 and b = 10 and gives (30, 20, 10, 40); between
        // two BGR families the two exchanges cancel out.
        return isBgr(target) ? Vector(b, g, r, a) : Vector(r, g, b, a);
    }
}
