#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvImages
{
    // Reads the entropy-coded data of one scan, most significant bit first, dropping the 0x00 stuffed after
    // each 0xFF. It never reads outside [data, end): at a marker or at the end it supplies 1-bits, so the
    // bits a decoder reads ahead past the last code have no effect.
    class JpgBitReader
    {
    public:
        JpgBitReader() = default;
        JpgBitReader(const unsigned char* data, const unsigned char* end) : m_next(data), m_end(end) {}

        // n from 1 to 16.
        unsigned int peek(unsigned int n)
        {
            if (m_count < n)
                refill();
            return static_cast<unsigned int>(m_bits >> (64 - n));
        }

        // Makes at least n bits (up to 57) available to the unchecked reads below.
        void ensure(unsigned int n)
        {
            if (m_count < n)
                refill();
        }

        // n from 1 to 16; as many bits must have been ensured.
        unsigned int peekUnchecked(unsigned int n) const { return static_cast<unsigned int>(m_bits >> (64 - n)); }

        // The value of an s-bit category from ensured bits.
        int readValueUnchecked(unsigned int s)
        {
            if (s == 0)
                return 0;
            const int v = static_cast<int>(m_bits >> (64 - s));
            skip(s);
            return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
        }

        void skip(unsigned int n)
        {
            m_bits <<= n;
            m_count -= n;
        }

        // n from 0 to 16.
        unsigned int read(unsigned int n)
        {
            if (n == 0)
                return 0;
            const unsigned int value = peek(n);
            skip(n);
            return value;
        }

        // The value of an s-bit magnitude category (T.81 F.2.2.1).
        int readValue(unsigned int s)
        {
            if (s == 0)
                return 0;
            const int v = static_cast<int>(read(s));
            return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
        }

        // Drops the buffered bits and steps over the restart marker that should follow; when it does not
        // follow at once (damaged data), the next restart marker ahead is used, or the end.
        void restart()
        {
            m_bits = 0;
            m_count = 0;
            m_filler = 0;
            m_restartAhead = -1;
            m_atMarker = false;
            const unsigned char* p = m_next;
            while (p + 1 < m_end && !(p[0] == 0xFF && p[1] >= 0xD0 && p[1] <= 0xD7))
                ++p;
            m_next = p + 1 < m_end ? p + 2 : m_end;
            // No marker left, or no data after it: the data has run out, as ranOut tells at once.
            m_atMarker = m_next >= m_end;
        }

        bool reachedMarker() const { return m_atMarker; }

        // Whether every bit of the data before the marker or the end has been read: what follows is filler.
        bool ranOut() const { return m_atMarker && m_count <= m_filler; }

        // Whether a restart marker lies ahead, from where the reads stopped to the end.
        bool restartAhead()
        {
            if (m_restartAhead < 0)
            {
                m_restartAhead = 0;
                for (const unsigned char* p = m_next; p + 1 < m_end && m_restartAhead == 0; ++p)
                    m_restartAhead = p[0] == 0xFF && p[1] >= 0xD0 && p[1] <= 0xD7 ? 1 : 0;
            }
            return m_restartAhead == 1;
        }

    private:
        static std::uint64_t bigEndian(const unsigned char* bytes)
        {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            std::uint64_t word;
            std::memcpy(&word, bytes, sizeof(word));
            return __builtin_bswap64(word);
#else
            std::uint64_t word = 0;
            for (unsigned int i = 0; i < 8; ++i)
                word = word << 8 | bytes[i];
            return word;
#endif
        }

        // Called with at most 56 bits buffered; leaves at least 57.
        void refill()
        {
            // Whole bytes at once while the next eight hold no 0xFF (no stuffing, no marker).
            if (!m_atMarker && m_end - m_next >= 8)
            {
                const std::uint64_t word = bigEndian(m_next);
                const std::uint64_t inverse = ~word;
                if (((inverse - 0x0101010101010101ull) & ~inverse & 0x8080808080808080ull) == 0)
                {
                    const unsigned int take = (64 - m_count) / 8;
                    m_bits |= (word >> (64 - 8 * take)) << (64 - m_count - 8 * take);
                    m_count += 8 * take;
                    m_next += take;
                    return;
                }
            }
            while (m_count <= 56)
            {
                unsigned int byte = 0xFF;
                if (!m_atMarker && m_next < m_end)
                {
                    byte = *m_next;
                    if (byte != 0xFF)
                        ++m_next;
                    else if (m_next + 1 < m_end && m_next[1] == 0x00)
                        m_next += 2;
                    else
                        m_atMarker = true;
                }
                else
                    m_atMarker = true;
                if (m_atMarker && m_filler < 64)
                    m_filler += 8;
                m_bits |= static_cast<std::uint64_t>(byte) << (56 - m_count);
                m_count += 8;
            }
        }

        std::uint64_t m_bits = 0;
        unsigned int m_count = 0;
        // Filler bits supplied since the marker (at most 64, all the buffer holds); once reads reach them,
        // more than the buffer still holds.
        unsigned int m_filler = 0;
        // -1 not looked for yet since the last restart; else 0 or 1.
        int m_restartAhead = -1;
        bool m_atMarker = false;
        const unsigned char* m_next = nullptr;
        const unsigned char* m_end = nullptr;
    };
}
