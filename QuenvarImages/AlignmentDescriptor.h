#pragma once

namespace qvImages
{
    // The layout a caller asks of a decoder or converter; each producer says which fields it honours.
    // Filled field by field: it sets no values of its own.
    struct AlignmentDescriptor
    {
        // Row byte sizes are rounded up to a multiple of this (at least 1).
        unsigned int rowAlignment;
        // Pixel or pixel-group byte sizes are rounded up to a multiple of this (at least 1).
        unsigned int pixelAlignment;
        // 0 keeps the channels as decoded, 1 drops alpha, 2 adds an opaque alpha.
        int alphaMode;
        // Deliver YUV decodes as RGB8 (RGBA8 with alphaMode 2).
        bool convertToRgb;
        // Deliver BGR8 / BGRA8 data as RGB8 / RGBA8.
        bool rgbOrder;
    };

    enum ALPHA_MODE : int
    {
        ALPHA_MODE_KEEP = 0,
        ALPHA_MODE_DROP = 1,
        ALPHA_MODE_ADD = 2
    };
}
