/*
 * Answers questions about a FORMAT by searching small constant tables of number ranges. lookUp
 * does the search; mapped wraps it for tables that lead to another format, and listed for tables
 * that only say whether a format belongs to a group. The public methods mostly pair one table with
 * one of these helpers and share no mutable state. Adding a format therefore means checking each
 * table its number could fall into, because a missing entry silently gives the fallback.
 */
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <cmath>
#include <cstddef>

namespace qvGraphics
{
    namespace
    {
        // Formats first..last map to value.
        struct FormatRange
        {
            unsigned int first;
            unsigned int last;
            unsigned int value;
        };

        // Both ends of a range are inclusive and the first match wins, so the ranges of one table
        // should not overlap. Format 28 passes over {9, 22, 8} in byteSizes and stops at {23, 47,
        // 4}, giving 4.
        template <size_t N>
        unsigned int lookUp(const FormatRange (&ranges)[N], unsigned int format, unsigned int otherwise)
        {
            for (const FormatRange& range : ranges)
                if (format >= range.first && format <= range.last)
                    return range.value;
            return otherwise;
        }

        // The format itself is the fallback, so one missing from the table comes back unchanged.
        template <size_t N>
        FORMAT mapped(const FormatRange (&ranges)[N], FORMAT format)
        {
            return static_cast<FORMAT>(lookUp(ranges, format, format));
        }

        // Zero stands for absent, so each entry of a table used here needs a value other than 0.
        template <size_t N>
        bool listed(const FormatRange (&ranges)[N], FORMAT format)
        {
            return lookUp(ranges, format, 0) != 0;
        }

        // The 16-bit packed formats 85 and 86 are 2 bytes wide, so that rows derived from them match the data.
        constexpr FormatRange byteSizes[] = {
            {1, 4, 16}, {5, 8, 12}, {9, 22, 8}, {23, 47, 4}, {48, 59, 2}, {60, 65, 1}, {66, 66, 2},
            {67, 69, 4}, {70, 72, 2}, {73, 78, 4}, {79, 81, 2}, {82, 84, 4}, {85, 86, 2}, {87, 88, 4}};

        constexpr FormatRange channelCounts[] = {
            {1, 4, 4}, {5, 8, 3}, {9, 14, 4}, {15, 22, 2}, {23, 25, 4}, {26, 26, 3}, {27, 32, 4}, {33, 38, 2},
            {39, 43, 1}, {44, 52, 2}, {53, 65, 1}, {66, 67, 3}, {68, 69, 2}, {70, 72, 3}, {73, 78, 4},
            {79, 81, 3}, {82, 84, 4}, {85, 85, 3}, {86, 88, 4}};

        // Only 45 and 46 are listed; other formats take the fallback of one plane in
        // getFormatPlaneCount.
        constexpr FormatRange planeCounts[] = {{45, 46, 2}};

        // Depth formats and their typeless forms map to the colour form a shader reads in both directions.
        constexpr FormatRange srgbEquivalents[] = {
            {20, 20, 21}, {27, 28, 29}, {30, 30, 29}, {39, 40, 41}, {44, 45, 46}, {53, 53, 54}, {55, 55, 54},
            {70, 71, 72}, {73, 74, 75}, {76, 77, 78}};

        // Leads back from the sRGB forms, 29 to 28 for instance, and also resolves typeless forms:
        // 27 becomes 28 here but 29 in srgbEquivalents.
        constexpr FormatRange rgbEquivalents[] = {
            {20, 20, 21}, {27, 27, 28}, {29, 29, 28}, {39, 40, 41}, {44, 45, 46}, {53, 53, 54}, {55, 55, 54},
            {70, 70, 71}, {72, 72, 71}, {73, 73, 74}, {75, 75, 74}, {76, 76, 77}, {78, 78, 77}};

        // Members of one family share a target: 28 to 32 all lead to 27. The typeless number
        // itself needs no entry, as mapped returns it unchanged.
        constexpr FormatRange typelessEquivalents[] = {
            {20, 20, 19}, {24, 25, 23}, {28, 32, 27}, {40, 43, 39}, {45, 45, 44}, {54, 56, 53}, {58, 59, 53},
            {71, 72, 70}, {74, 75, 73}, {77, 78, 76}, {80, 81, 79}, {83, 84, 82}};

        // Typeless and colour forms lead to the depth form of the same layout: 39 and 41 both give
        // 40.
        constexpr FormatRange depthEquivalents[] = {
            {19, 19, 20}, {21, 21, 20}, {39, 39, 40}, {41, 41, 40}, {44, 44, 45}, {46, 46, 45}, {53, 54, 55}};

        // Each compressed format keeps its kind when it changes family: 73 leads to 27, 74 to 28
        // and 75 to 29, while 81 and 84 lead to 31.
        constexpr FormatRange uncompressedEquivalents[] = {
            {70, 70, 27}, {73, 73, 27}, {76, 76, 27}, {79, 79, 27}, {82, 82, 27},
            {71, 71, 28}, {74, 74, 28}, {77, 77, 28}, {80, 80, 28}, {83, 83, 28},
            {72, 72, 29}, {75, 75, 29}, {78, 78, 29}, {81, 81, 31}, {84, 84, 31}};

        constexpr FormatRange withAlphaEquivalents[] = {{5, 5, 1}, {6, 6, 2}, {7, 7, 3}, {8, 8, 4}};

        constexpr FormatRange over255Formats[] = {
            {27, 32, 1}, {48, 52, 1}, {60, 65, 1}, {68, 69, 1}, {71, 72, 1}, {87, 88, 1}};
        constexpr FormatRange compressedFormats[] = {{70, 84, 1}};
        constexpr FormatRange stencilFormats[] = {{20, 20, 1}, {45, 45, 1}};

        // Typeless and depth formats cannot be read by shaders directly.
        constexpr FormatRange notShaderReadable[] = {
            {1, 1, 1}, {5, 5, 1}, {9, 9, 1}, {15, 15, 1}, {19, 23, 1}, {27, 27, 1}, {33, 33, 1}, {39, 40, 1},
            {44, 48, 1}, {53, 53, 1}, {55, 55, 1}, {60, 60, 1}, {70, 70, 1}, {73, 73, 1}, {76, 76, 1},
            {79, 79, 1}, {82, 82, 1}};
        // This table lists what is refused, whereas depthTargets lists what is accepted. An
        // unlisted format can thus be a render target but not a depth target.
        constexpr FormatRange notRenderTargets[] = {{5, 8, 1}, {20, 20, 1}, {40, 40, 1}, {45, 45, 1}, {55, 55, 1}, {70, 84, 1}};
        // Besides the depth forms this accepts 41 and 54, which getFormatDepthEquivalent turns
        // into 40 and 55.
        constexpr FormatRange depthTargets[] = {{20, 20, 1}, {40, 41, 1}, {45, 45, 1}, {54, 55, 1}};

        // The bounds here are PIXEL_FORMAT values, not FORMAT values. The first two entries rely
        // on RGB8 and BGR8 being numbered no higher than their four-channel forms. Three-channel
        // 8-bit images get a four-channel format, so their pixels need a fourth channel before
        // they match it.
        constexpr FormatRange imageFormats[] = {
            {qvImages::RGB8, qvImages::RGBA8, R8G8B8A8_UNORM}, {qvImages::BGR8, qvImages::BGRA8, B8G8R8A8_UNORM},
            {qvImages::RGBA16F, qvImages::RGBA16F, R16G16B16A16_FLOAT}, {qvImages::RGB32F, qvImages::RGB32F, R32G32B32_FLOAT},
            {qvImages::RGBA32F, qvImages::RGBA32F, R32G32B32A32_FLOAT}, {qvImages::BC1, qvImages::BC1, BC1_UNORM},
            {qvImages::BC2, qvImages::BC2, BC2_UNORM}, {qvImages::BC3, qvImages::BC3, BC3_UNORM},
            {qvImages::BC4, qvImages::BC4, BC4_UNORM}, {qvImages::BC5, qvImages::BC5, BC5_UNORM}};

        // A size below 1 (an unset texture) counts as 1 rather than taking the logarithm of 0.
        int log2Floor(int size) { return size > 1 ? static_cast<int>(std::log2(static_cast<double>(size))) : 0; }
    }

    // An unlisted format counts as 1 in these three lookups, so a size or division based on the
    // result never meets 0.
    unsigned int TextureUtils::getFormatByteSize(FORMAT format) { return lookUp(byteSizes, format, 1); }
    unsigned int TextureUtils::getFormatChannelCount(FORMAT format) { return lookUp(channelCounts, format, 1); }
    unsigned int TextureUtils::getFormatPlaneCount(FORMAT format) { return lookUp(planeCounts, format, 1); }

    FORMAT TextureUtils::getFormatSrgbEquivalent(FORMAT format) { return mapped(srgbEquivalents, format); }
    FORMAT TextureUtils::getFormatRgbEquivalent(FORMAT format) { return mapped(rgbEquivalents, format); }
    FORMAT TextureUtils::getFormatTypelessEquivalent(FORMAT format) { return mapped(typelessEquivalents, format); }
    FORMAT TextureUtils::getFormatDepthEquivalent(FORMAT format) { return mapped(depthEquivalents, format); }
    FORMAT TextureUtils::getFormatUncompressedEquivalent(FORMAT format) { return mapped(uncompressedEquivalents, format); }
    FORMAT TextureUtils::getFormatWithAlphaEquivalent(FORMAT format) { return mapped(withAlphaEquivalents, format); }

    bool TextureUtils::isFormatOver255(FORMAT format) { return listed(over255Formats, format); }
    bool TextureUtils::isFormatCompressed(FORMAT format) { return listed(compressedFormats, format); }
    bool TextureUtils::isFormatCompatibleWithStencil(FORMAT format) { return listed(stencilFormats, format); }

    bool TextureUtils::isFormatCompatibleForRenderFlag(FORMAT format, TEX_RENDER_FLAG flag, BUFFER_BIND_FLAG bind)
    {
        switch (flag)
        {
        case NO_RENDER:
            // A texture that is not bound as a shader resource passes with any format; the table
            // matters only when shaders will read it.
            return (bind & BIND_SHADER_RESOURCE) == 0 || !listed(notShaderReadable, format);
        case RENDER_TARGET:
            return !listed(notRenderTargets, format);
        case DEPTH_RENDER_TARGET:
            return listed(depthTargets, format);
        default:
            return true;
        }
    }

    // The longest side decides: 1024 x 256 gives 10 and 8, hence 11 levels. Halving rounds down,
    // so 5 x 5 needs 3 levels: 5, 2, 1. Depth can lengthen the chain unless it is ignored: 4 x 4 x
    // 16 needs 5 levels, or 3 without depth.
    int TextureUtils::getNeededMipsForSize(int width, int height, int depth, bool ignoreDepth)
    {
        int levels = log2Floor(width);
        const int heightLevels = log2Floor(height);
        if (heightLevels > levels)
            levels = heightLevels;
        if (!ignoreDepth && log2Floor(depth) > levels)
            levels = log2Floor(depth);
        return levels + 1;
    }

    FORMAT TextureUtils::getFormatFromImageFormat(qvImages::PIXEL_FORMAT format)
    {
        // An image format outside the table falls back to R8G8B8A8_UNORM rather than being
        // reported.
        return static_cast<FORMAT>(lookUp(imageFormats, format, R8G8B8A8_UNORM));
    }
}
