#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarImages/jpeg/JpgBitReader.h>

namespace qvImages
{
    // Decoding table of one DHT record: a direct lookup on the next 9 bits for the short codes, and the
    // canonical code limits (T.81 Annex C/F.2.2.3) for the longer ones.
    class QV_IMAGES_API JpgHuffmanDecoder
    {
    public:
        static constexpr unsigned int lookupBits = 9;

        // counts: 16 code counts; symbols: their sum of symbols. False when the counts do not form a
        // prefix code (more codes of a length than the length allows) or hold no symbol.
        bool build(const unsigned char* counts, const unsigned char* symbols);
        bool isValid() const { return m_valid; }

        int decode(JpgBitReader& reader) const
        {
            reader.ensure(16);
            return decodeUnchecked(reader);
        }

        // With at least 16 bits ensured in the reader.
        int decodeUnchecked(JpgBitReader& reader) const
        {
            const unsigned int ahead = reader.peekUnchecked(16);
            const unsigned short entry = m_lookup[ahead >> (16 - lookupBits)];
            if (entry != 0)
            {
                reader.skip(entry >> 8);
                return entry & 0xFF;
            }
            const unsigned int code = decodeLong(ahead);
            reader.skip(code >> 8);
            return static_cast<int>(code & 0xFF);
        }

        // For an AC table: the coefficient that the next lookupBits bits hold whole, code and value bits
        // together, as value * 256 + run * 16 + bits used; 0 when they do not (longer code or value, or a
        // symbol of no value such as end of block).
        int peekCoefficient(unsigned int ahead) const { return m_coefficients[ahead >> (16 - lookupBits)]; }

    private:
        // length << 8 | symbol of a code longer than lookupBits. It leaves the reader alone, so that the
        // caller's reader never has its address taken and stays in registers.
        unsigned int decodeLong(unsigned int ahead) const;

        // length << 8 | symbol; 0 where the code is longer than lookupBits.
        unsigned short m_lookup[1 << lookupBits] = {};
        int m_coefficients[1 << lookupBits] = {};
        // Largest code of each length aligned to 16 bits, exclusive (0 when none), and the index into
        // m_symbols of each length's first code minus that code.
        unsigned int m_maxCode[18] = {};
        int m_offset[17] = {};
        unsigned char m_symbols[256] = {};
        unsigned int m_symbolCount = 0;
        unsigned int m_lastLength = 0;
        bool m_valid = false;
    };
}
