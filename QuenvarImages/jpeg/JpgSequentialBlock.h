#pragma once

#include <QuenvarImages/jpeg/JpgBitReader.h>
#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>
#include <QuenvarImages/jpeg/JpgTables.h>

namespace qvImages
{
    namespace JpgBlockDecoder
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

        // A sequential block (see decodeSequential), inlined into the decoder's loop so that the reader's
        // state stays in registers. Coefficient k of the zigzag sequence lands at k, or (Natural) at its
        // row-major position.
        template <bool Natural>
        inline unsigned int decodeSequentialBlock(JpgBitReader& source, const JpgHuffmanDecoder& dc,
                                                  const JpgHuffmanDecoder& ac, int& predictor, short* coefficients)
        {
            // A copy whose address is never taken, so that its bits live in registers for the block.
            JpgBitReader reader = source;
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
            source = reader;
            return last;
        }
    }

}
