#pragma once

#include <QuenvarImages/ImagesApi.h>

namespace qvImages
{
    // Rows of full-range YUV bytes to RGB bytes and back, by the single-precision rules of ColourMatrices,
    // in a plain form and an AVX2 form that evaluate the same float operations in the same order and so
    // write the same bytes. The form is chosen once per process from the processor's SIMD levels.
    //
    // Packed pixels are `pixelBytes` (3 or 4) apart with their channels first; RGB pixels are red first,
    // or blue first when `bgr`; a fourth RGB channel is written as 255. Chroma of YUV422 and YUV420 rows
    // is repeated over the pixel pair it covers.
    class QV_IMAGES_API YuvRgbRows
    {
    public:
        enum FORM
        {
            PLAIN = 0,
            AVX2 = 1
        };

        struct RgbTarget
        {
            unsigned char* pixels;
            unsigned int pixelBytes;
            bool bgr;
        };

        // The rows a pair of RGB rows gives in YUV420: both luma rows and the chroma row of (U, V) pairs
        // between them. The last row of an odd height is its own pair: both luma rows are then the same.
        struct Yuv420Target
        {
            unsigned char* lumaTop;
            unsigned char* lumaBottom;
            unsigned char* chroma;
        };

        // Packed YUV444 samples.
        static void packedToRgb(FORM form, const unsigned char* yuv, unsigned int pixelBytes, unsigned int count,
                                const RgbTarget& target);
        // YUV422 units (Y0 U Y1 V) covering count pixels; an odd count reads the last unit's first luma only.
        static void yuv422ToRgb(FORM form, const unsigned char* units, unsigned int count, const RgbTarget& target);
        // A YUV420 luma row and its chroma row of (U, V) pairs.
        static void yuv420ToRgb(FORM form, const unsigned char* luma, const unsigned char* chroma, unsigned int count,
                                const RgbTarget& target);
        // Packed RGB bytes (alpha, if any, ignored) to packed YUV444 samples of yuvBytes (3 or 4) bytes; a
        // fourth byte is written as 0.
        static void rgbToPacked(FORM form, const unsigned char* rgb, unsigned int pixelBytes, bool bgr,
                                unsigned int count, unsigned char* yuv, unsigned int yuvBytes);
        // Two rows of packed RGB bytes (alpha, if any, ignored) to YUV420: each chroma pair holds the U and V
        // bytes of the 2 x 2 pixels it covers averaged with halves rounded up, which is the float average
        // of the whole-image rule; an odd count pairs the last pixel with itself.
        static void rgbToYuv420(FORM form, const unsigned char* top, const unsigned char* bottom,
                                unsigned int pixelBytes, bool bgr, unsigned int count, const Yuv420Target& target);

        // The form that conversions use, detecting the processor on the first call.
        static FORM getChosenForm();
        // Whether the processor runs the form (PLAIN always).
        static bool isFormUsable(FORM form);

        // The AVX2 form of each row, for the dispatch above; only called when usable. Each converts whole
        // groups of 16 pixels, never the row's last pixel (so that no load passes the bytes the row
        // covers), and returns how many pixels it converted; the dispatch does the rest plainly.
        static unsigned int packedToRgbAvx2(const unsigned char* yuv, unsigned int pixelBytes, unsigned int count,
                                            const RgbTarget& target);
        static unsigned int yuv422ToRgbAvx2(const unsigned char* units, unsigned int count, const RgbTarget& target);
        static unsigned int yuv420ToRgbAvx2(const unsigned char* luma, const unsigned char* chroma,
                                            unsigned int count, const RgbTarget& target);
        static unsigned int rgbToPackedAvx2(const unsigned char* rgb, unsigned int pixelBytes, bool bgr,
                                            unsigned int count, unsigned char* yuv, unsigned int yuvBytes);
        static unsigned int rgbToYuv420Avx2(const unsigned char* top, const unsigned char* bottom,
                                            unsigned int pixelBytes, bool bgr, unsigned int count,
                                            const Yuv420Target& target);
    };
}
