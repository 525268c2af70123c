#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>

namespace qvImages
{
    bool JpgHuffmanDecoder::build(const unsigned char* counts, const unsigned char* symbols)
    {
        m_valid = false;
        for (unsigned short& entry : m_lookup)
            entry = 0;
        unsigned int total = 0;
        for (int i = 0; i < 16; ++i)
            total += counts[i];
        if (total == 0 || total > 256)
            return false;
        for (unsigned int i = 0; i < total; ++i)
            m_symbols[i] = symbols[i];
        m_symbolCount = total;

        unsigned int code = 0;
        unsigned int index = 0;
        for (unsigned int length = 1; length <= 16; ++length)
        {
            const unsigned int count = counts[length - 1];
            m_offset[length] = static_cast<int>(index) - static_cast<int>(code);
            if (code + count > (1u << length))
                return false;
            for (unsigned int i = 0; i < count; ++i, ++code, ++index)
            {
                if (length <= lookupBits)
                {
                    const unsigned int first = code << (lookupBits - length);
                    const unsigned int last = (code + 1) << (lookupBits - length);
                    for (unsigned int x = first; x < last; ++x)
                        m_lookup[x] = static_cast<unsigned short>(length << 8 | m_symbols[index]);
                }
            }
            m_maxCode[length] = count == 0 ? 0 : code << (16 - length);
            if (count != 0)
                m_lastLength = length;
            code <<= 1;
        }
        for (unsigned int ahead = 0; ahead < (1u << lookupBits); ++ahead)
        {
            m_coefficients[ahead] = 0;
            const unsigned int entry = m_lookup[ahead];
            const unsigned int length = entry >> 8;
            const unsigned int size = entry & 15;
            if (entry == 0 || size == 0 || length + size > lookupBits)
                continue;
            const int bits = static_cast<int>((ahead >> (lookupBits - length - size)) & ((1u << size) - 1));
            const int value = bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
            m_coefficients[ahead] = value * 256 + static_cast<int>(((entry & 0xFF) >> 4) << 4) +
                                    static_cast<int>(length + size);
        }
        m_valid = true;
        return true;
    }

    unsigned int JpgHuffmanDecoder::decodeLong(unsigned int ahead) const
    {
        for (unsigned int length = lookupBits + 1; length <= 16; ++length)
        {
            if (ahead < m_maxCode[length])
            {
                const int index = static_cast<int>(ahead >> (16 - length)) + m_offset[length];
                const unsigned int symbol =
                    index >= 0 && index < static_cast<int>(m_symbolCount) ? m_symbols[index] : 0;
                return length << 8 | symbol;
            }
        }
        // Bit patterns beyond the last code (damaged data) decode as the last code.
        return m_lastLength << 8 | m_symbols[m_symbolCount - 1];
    }
}
