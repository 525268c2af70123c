#pragma once

#include <QuenvarImages/jpeg/JpgBitReader.h>
#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>

namespace qvImages
{
    // Entropy decoding of one 8x8 block into 64 integer coefficients in zigzag order (T.81 F.2 and G.1.2).
    // Positions that damaged data points past coefficient 63 are never written.
    namespace JpgBlockDecoder
    {
        // Sequential block: DC difference and all AC coefficients. Returns the highest zigzag index written.
        unsigned int decodeSequential(JpgBitReader& reader, const JpgHuffmanDecoder& dc, const JpgHuffmanDecoder& ac,
                              int& predictor, short* coefficients);

        // Progressive scans.
        void decodeDcFirst(JpgBitReader& reader, const JpgHuffmanDecoder& dc, unsigned int low, int& predictor,
                           short* coefficients);
        void decodeDcRefine(JpgBitReader& reader, unsigned int low, short* coefficients);
        void decodeAcFirst(JpgBitReader& reader, const JpgHuffmanDecoder& ac, unsigned int start, unsigned int end,
                           unsigned int low, unsigned int& endOfBandRun, short* coefficients);
        void decodeAcRefine(JpgBitReader& reader, const JpgHuffmanDecoder& ac, unsigned int start,
                            unsigned int end, unsigned int low, unsigned int& endOfBandRun, short* coefficients);

        // Dequantises coefficients 0..last (quantisers in zigzag order) into natural order and runs the
        // inverse DCT.
        void reconstruct(const short* coefficients, const unsigned char* quantisers, unsigned char* samples,
                         unsigned int rowStride, unsigned int last = 63);
        // The same from coefficients in natural order, with the quantisers as floats in natural order; the
        // coefficients are left zero.
        void reconstructNatural(short* coefficients, const float* quantisers, unsigned char* samples,
                                unsigned int rowStride);
    }
}
