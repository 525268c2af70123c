#pragma once

namespace qvImages
{
    // How the bytes of an image are laid out. The values are shared with the renderer's texture formats:
    // never renumber them.
    enum PIXEL_FORMAT : unsigned int
    {
        UNKNOWN_PIXEL_FORMAT = 0,
        RGB8 = 1,
        RGBA8 = 2,
        BGR8 = 3,
        BGRA8 = 4,
        RGBA16F = 5,
        RGB32F = 6,
        RGBA32F = 7,
        YUV444 = 8,
        // Units of 2 pixels side by side: Y left, U, Y right, V.
        YUV422 = 9,
        // Planar: a luma plane of the height rounded up to 16 rows, then one plane of interleaved U, V pairs
        // (one pair per 2 x 2 pixels), both with the image's row byte size as stride.
        YUV420 = 10,
        // Units of 4 pixels side by side: Y0, Y1, U, Y2, Y3, V.
        YUV411 = 11,
        BC1 = 12,
        BC2 = 13,
        BC3 = 14,
        BC4 = 15,
        BC5 = 16
    };
}
