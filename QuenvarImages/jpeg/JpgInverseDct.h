#pragma once

#include <QuenvarImages/ImagesApi.h>

namespace qvImages
{
    // The inverse DCT of decoded JPEG blocks, in three forms that differ only in the order of their float
    // operations. The form is chosen once per process from the processor's SIMD levels.
    class QV_IMAGES_API JpgInverseDct
    {
    public:
        enum FORM
        {
            PLAIN = 0,
            SSE = 1,
            AVX = 2
        };

        // coefficients: 64 dequantised coefficients in natural order. samples: 64 bytes written with the
        // given row stride, each the transformed value + 128 rounded and clamped to 0..255.
        static void transform(const float* coefficients, unsigned char* samples, unsigned int rowStride);
        static void transformPlain(const float* coefficients, unsigned char* samples, unsigned int rowStride);
        static void transformSse(const float* coefficients, unsigned char* samples, unsigned int rowStride);
        static void transformAvx(const float* coefficients, unsigned char* samples, unsigned int rowStride);
        static void transformWith(FORM form, const float* coefficients, unsigned char* samples,
                                  unsigned int rowStride);

        // The same from 64 integer coefficients and their quantisers, both in natural order: each input is
        // the float product of the two, as the caller of transform would compute it. The coefficients are
        // left zero, ready for the next block's decoding, which spares the decoder a clearing pass.
        static void transformQuantised(short* coefficients, const float* quantisers, unsigned char* samples,
                                       unsigned int rowStride);
        static void transformQuantisedAvx(short* coefficients, const float* quantisers, unsigned char* samples,
                                          unsigned int rowStride);

        // The form transform uses, detecting the processor on the first call.
        static FORM getChosenForm();
        // Whether the processor runs the form (PLAIN always).
        static bool isFormUsable(FORM form);
    };
}
