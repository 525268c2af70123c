#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarImages/PixelFormat.h>

namespace qvGraphics
{
    // What the renderer needs to know of a FORMAT: element sizes, channels, counterpart formats and the
    // roles a format can take. Pure functions over tables.
    class QV_GRAPHICS_API TextureUtils
    {
    public:
        TextureUtils() = delete;

        // Bytes per element; for block-compressed formats, width x this value gives one row of 4 x 4 blocks.
        static unsigned int getFormatByteSize(FORMAT format);
        static unsigned int getFormatChannelCount(FORMAT format);
        static unsigned int getFormatPlaneCount(FORMAT format);

        // A format without a counterpart comes back unchanged.
        static FORMAT getFormatSrgbEquivalent(FORMAT format);
        static FORMAT getFormatRgbEquivalent(FORMAT format);
        static FORMAT getFormatTypelessEquivalent(FORMAT format);
        static FORMAT getFormatDepthEquivalent(FORMAT format);
        static FORMAT getFormatUncompressedEquivalent(FORMAT format);
        static FORMAT getFormatWithAlphaEquivalent(FORMAT format);

        // 8 bits per channel (unorm BC1 included).
        static bool isFormatOver255(FORMAT format);
        static bool isFormatCompressed(FORMAT format);
        static bool isFormatCompatibleWithStencil(FORMAT format);
        static bool isFormatCompatibleForRenderFlag(FORMAT format, TEX_RENDER_FLAG flag, BUFFER_BIND_FLAG bind);

        // Levels of a full chain down to 1 x 1 x 1; sizes are at least 1.
        static int getNeededMipsForSize(int width, int height, int depth, bool ignoreDepth);

        static FORMAT getFormatFromImageFormat(qvImages::PIXEL_FORMAT format);
    };
}
