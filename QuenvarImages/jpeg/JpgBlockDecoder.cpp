#include <QuenvarImages/jpeg/JpgBlockDecoder.h>

#include <QuenvarImages/jpeg/JpgInverseDct.h>
#include <QuenvarImages/jpeg/JpgTables.h>

namespace qvImages
{
    namespace
    {
        // Damaged data could otherwise drive the predictor past the range of int.
        inline void addToPredictor(int& predictor, int difference)
        {
            predictor += difference;
            if (predictor > 32767)
                predictor = 32767;
            else if (predictor < -32768)
                predictor = -32768;
        }

        // Coefficient k of the zigzag sequence lands at k, or (Natural) at its row-major position.
        template <bool Natural>
        unsigned int decodeSequentialIn(JpgBitReader& reader, const JpgHuffmanDecoder& dc, const JpgHuffmanDecoder& ac,
                                        int& predictor, short* coefficients)
        {
            const auto at = [](unsigned int k) -> unsigned int { return Natural ? JpgTables::zigzagToNatural[k] : k; };
            unsigned int last = 0;
            const unsigned int dcSize = static_cast<unsigned int>(dc.decode(reader)) & 15;
            addToPredictor(predictor, reader.readValue(dcSize));
            coefficients[0] = static_cast<short>(predictor);
            for (unsigned int k = 1; k < 64;)
            {
                // A code and its value bits take at most 16 + 15 bits.
                reader.ensure(31);
                const int whole = ac.peekCoefficient(reader.peekUnchecked(16));
                if (whole != 0)
                {
                    reader.skip(static_cast<unsigned int>(whole) & 15);
                    k += (static_cast<unsigned int>(whole) >> 4) & 15;
                    if (k > 63)
                        break;
                    coefficients[at(k)] = static_cast<short>(whole >> 8);
                    last = k;
                    ++k;
                    continue;
                }
                const unsigned int symbol = static_cast<unsigned int>(ac.decodeUnchecked(reader));
                const unsigned int run = symbol >> 4;
                const unsigned int size = symbol & 15;
                if (size == 0)
                {
                    if (run != 15)
                        break;
                    k += 16;
                    continue;
                }
                k += run;
                if (k > 63)
                    break;
                coefficients[at(k)] = static_cast<short>(reader.readValueUnchecked(size));
                last = k;
                ++k;
            }
            return last;
        }
    }

    namespace JpgBlockDecoder
    {
        unsigned int decodeSequential(JpgBitReader& reader, const JpgHuffmanDecoder& dc, const JpgHuffmanDecoder& ac,
                                      int& predictor, short* coefficients)
        {
            return decodeSequentialIn<false>(reader, dc, ac, predictor, coefficients);
        }

        unsigned int decodeSequentialNatural(JpgBitReader& reader, const JpgHuffmanDecoder& dc,
                                             const JpgHuffmanDecoder& ac, int& predictor, short* coefficients)
        {
            return decodeSequentialIn<true>(reader, dc, ac, predictor, coefficients);
        }

        void decodeDcFirst(JpgBitReader& reader, const JpgHuffmanDecoder& dc, unsigned int low, int& predictor,
                           short* coefficients)
        {
            const unsigned int size = static_cast<unsigned int>(dc.decode(reader)) & 15;
            addToPredictor(predictor, reader.readValue(size));
            coefficients[0] = static_cast<short>(static_cast<unsigned int>(predictor) << low);
        }

        void decodeDcRefine(JpgBitReader& reader, unsigned int low, short* coefficients)
        {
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
                            endOfBandRun = (1u << run) + reader.read(static_cast<unsigned int>(run));
                            break;
                        }
                        // ZRL: sixteen zero coefficients are skipped, corrections on the way.
                    }
                    else
                        value = reader.read(1) != 0 ? plus : minus;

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
            float block[64] = {};
            if (last > 63)
                last = 63;
            for (unsigned int k = 0; k <= last; ++k)
                block[JpgTables::zigzagToNatural[k]] =
                    static_cast<float>(coefficients[k]) * static_cast<float>(quantisers[k]);
            JpgInverseDct::transform(block, samples, rowStride);
        }

        void reconstructNatural(const short* coefficients, const float* quantisers, unsigned char* samples,
                                unsigned int rowStride)
        {
            JpgInverseDct::transformQuantised(coefficients, quantisers, samples, rowStride);
        }
    }
}
