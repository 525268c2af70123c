/*
 * Turns the Huffman-coded bits of one 8x8 block into coefficients, and coefficients into samples.
 * A sequential block is complete after one call, while a progressive one is built up over several
 * scans: a first pass stores values shifted left by low, and refinement passes add one lower bit
 * at a time to the same array. The predictor and the end-of-band run belong to the caller and
 * carry over from block to block, so blocks must be decoded in stream order. The reconstruct
 * functions come after the last scan and feed the inverse DCT.
 */
#include <QuenvarImages/jpeg/JpgBlockDecoder.h>

#include <QuenvarImages/jpeg/JpgInverseDct.h>
#include <QuenvarImages/jpeg/JpgSequentialBlock.h>
#include <QuenvarImages/jpeg/JpgTables.h>

namespace qvImages
{
    namespace JpgBlockDecoder
    {
        unsigned int decodeSequential(JpgBitReader& reader, const JpgHuffmanDecoder& dc, const JpgHuffmanDecoder& ac,
                                      int& predictor, short* coefficients)
        {
            return decodeSequentialBlock<false>(reader, dc, ac, predictor, coefficients);
        }

        void decodeDcFirst(JpgBitReader& reader, const JpgHuffmanDecoder& dc, unsigned int low, int& predictor,
                           short* coefficients)
        {
            const unsigned int size = static_cast<unsigned int>(dc.decode(reader)) & 15;
            addToPredictor(predictor, reader.readValue(size));
            // The shift goes through unsigned because left-shifting a negative int is undefined in
            // older C++ standards: predictor -3 with low 1 is stored as -6. The predictor itself
            // stays unshifted for the next difference.
            coefficients[0] = static_cast<short>(static_cast<unsigned int>(predictor) << low);
        }

        void decodeDcRefine(JpgBitReader& reader, unsigned int low, short* coefficients)
        {
            // ORing the bit into the two's complement value works for negatives too: -6 with low 0
            // and a set bit becomes -5.
            if (reader.read(1) != 0)
                coefficients[0] = static_cast<short>(coefficients[0] | (1 << low));
        }

        void decodeAcFirst(JpgBitReader& reader, const JpgHuffmanDecoder& ac, unsigned int start, unsigned int end,
                           unsigned int low, unsigned int& endOfBandRun, short* coefficients)
        {
            if (endOfBandRun > 0)
            {
                --endOfBandRun;
                return;
            }
            for (unsigned int k = start; k <= end;)
            {
                const unsigned int symbol = static_cast<unsigned int>(ac.decode(reader));
                const unsigned int run = symbol >> 4;
                const unsigned int size = symbol & 15;
                if (size == 0)
                {
                    if (run < 15)
                    {
                        // This block is the first of the run, hence the minus one: run 2 with
                        // extra bits 01 gives 4 - 1 + 1 = 4 further blocks to skip.
                        endOfBandRun = (1u << run) - 1 + reader.read(run);
                        return;
                    }
                    k += 16;
                    continue;
                }
                k += run;
                if (k > 63)
                    return;
                coefficients[k] = static_cast<short>(static_cast<unsigned int>(reader.readValue(size)) << low);
                ++k;
            }
        }

        void decodeAcRefine(JpgBitReader& reader, const JpgHuffmanDecoder& ac, unsigned int start,
                            unsigned int end, unsigned int low, unsigned int& endOfBandRun, short* coefficients)
        {
            const int plus = 1 << low;
            const int minus = -plus;
            if (end > 63)
                end = 63;
            // Moves a coefficient away from zero by one step: with low 1, 4 becomes 6 and -4
            // becomes -6. One that already has the bit is left alone, but its correction bit is
            // still consumed.
            const auto correct = [&](short& coefficient) {
                if (reader.read(1) != 0 && (coefficient & plus) == 0)
                    coefficient = static_cast<short>(coefficient >= 0 ? coefficient + plus : coefficient + minus);
            };

            unsigned int k = start;
            if (endOfBandRun == 0)
            {
                for (; k <= end;)
                {
                    const unsigned int symbol = static_cast<unsigned int>(ac.decode(reader));
                    int run = static_cast<int>(symbol >> 4);
                    const unsigned int size = symbol & 15;
                    int value = 0;
                    if (size == 0)
                    {
                        if (run < 15)
                        {
                            // No minus one here, unlike in decodeAcFirst: the tail loop below
                            // still corrects the rest of this block and then counts it off.
                            endOfBandRun = (1u << run) + reader.read(static_cast<unsigned int>(run));
                            break;
                        }
                        // ZRL: sixteen zero coefficients are skipped, corrections on the way.
                    }
                    else
                        value = reader.read(1) != 0 ? plus : minus;

                    // Only zero coefficients use up the run; nonzero ones on the way each take a
                    // correction bit. A ZRL has run 15 and value 0, so it passes fifteen zeros and
                    // stops after the sixteenth without writing.
                    while (k <= end)
                    {
                        short& coefficient = coefficients[k];
                        if (coefficient != 0)
                            correct(coefficient);
                        else
                        {
                            if (run == 0)
                            {
                                if (value != 0)
                                    coefficient = static_cast<short>(value);
                                ++k;
                                break;
                            }
                            --run;
                        }
                        ++k;
                    }
                }
            }
            if (endOfBandRun > 0)
            {
                for (; k <= end; ++k)
                    if (coefficients[k] != 0)
                        correct(coefficients[k]);
                --endOfBandRun;
            }
        }

        void reconstruct(const short* coefficients, const unsigned char* quantisers, unsigned char* samples,
                         unsigned int rowStride, unsigned int last)
        {
            // Starts zeroed because the loop below fills only positions 0 to last.
            float block[64] = {};
            if (last > 63)
                last = 63;
            for (unsigned int k = 0; k <= last; ++k)
                block[JpgTables::zigzagToNatural[k]] =
                    static_cast<float>(coefficients[k]) * static_cast<float>(quantisers[k]);
            JpgInverseDct::transform(block, samples, rowStride);
        }

        void reconstructNatural(short* coefficients, const float* quantisers, unsigned char* samples,
                                unsigned int rowStride)
        {
            JpgInverseDct::transformQuantised(coefficients, quantisers, samples, rowStride);
        }
    }
}
