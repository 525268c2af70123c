#pragma once

#include <QuenvarImages/ImagesApi.h>

namespace qvImages
{
    // Constant tables shared by the JPEG encoder and decoder.
    namespace JpgTables
    {
        // Natural (row-major) index of each zigzag position; entries 64..79 repeat 63 so that damaged run
        // lengths that step past the block land on a harmless slot instead of outside the table.
        extern QV_IMAGES_API const unsigned char zigzagToNatural[80];

        // Base quantisers of the encoder, natural order, for quality 0 (coarse) and 0.5 (middle); the fine
        // tables of quality 1 are all ones.
        extern QV_IMAGES_API const unsigned char luminanceMiddle[64];
        extern QV_IMAGES_API const unsigned char chrominanceMiddle[64];
        constexpr unsigned char luminanceCoarse = 70;
        constexpr unsigned char chrominanceCoarse = 127;

        // Typical Huffman tables: 16 code counts (BITS) and the symbols (HUFFVAL).
        struct HuffmanCodeCounts
        {
            const unsigned char* counts;
            const unsigned char* symbols;
            unsigned int symbolCount;
        };
        extern QV_IMAGES_API const HuffmanCodeCounts luminanceDc;
        extern QV_IMAGES_API const HuffmanCodeCounts luminanceAc;
        extern QV_IMAGES_API const HuffmanCodeCounts chrominanceDc;
        extern QV_IMAGES_API const HuffmanCodeCounts chrominanceAc;
    }
}
