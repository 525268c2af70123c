#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/Buffer.h>

namespace qvImages
{
    // YUV samples as the encoder reads them (the YUV444, YUV422 and YUV420 layouts).
    struct JpgYuvSource
    {
        const unsigned char* data = nullptr;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int rowByteSize = 0;
        unsigned int pixelByteSize = 0;
        // 1 = 4:4:4, 2 = 4:2:2, 3 = 4:2:0.
        int subsampling = 1;
        // Non-zero (3 or 4) for 4:4:4 from red-first RGB pixels of that size instead, converted to YUV by
        // the rules of YuvRgbRows as the encoder reaches their rows.
        unsigned int rgbPixelByteSize = 0;
    };

    // The baseline encoder behind JpgEncoder::encode: tables, transform, entropy coding and file layout.
    class QV_IMAGES_API JpgScanEncoder
    {
    public:
        // 64 quantisers in natural order for a quality clamped to 0..1.
        static void buildQuantisationTable(float quality, bool chrominance, unsigned char* quantisers);
        // The true DCT coefficients of 64 level-shifted samples (natural order, in place), on SSE2; the
        // plain form computes the same floats one at a time, for a processor without it.
        static void forwardDct(float* block);
        static void forwardDctPlain(float* block);
        // The complete file; empty for sizes of 0 or above 65535.
        static qvMemory::Buffer encode(const JpgYuvSource& source, float quality);
        // Entropy-coded data of one block's quantised coefficients (natural order) with the luminance tables,
        // after a predictor of 0, padded as the end of a scan is. For checks of the coding rules.
        static qvMemory::Buffer encodeSingleBlock(const int* coefficients);
    };
}
