/*
 * Reads bit fields from a byte array at a position kept as a whole-byte counter plus a bit counter
 * from 0 to 7. A read is a peek followed by moveForward. A peek first checks its range with
 * isInside, then gathers the touched bytes into one 64-bit word, and masks and shifts the field
 * out of it. Failures are logged and yield 0 instead of throwing, so a caller cannot tell them
 * from a real 0 by the value alone.
 */
#include <QuenvarMemory/BitStream.h>

#include <QuenvarMemory/LogManager.h>

#include <string>

namespace qvMemory
{
    namespace
    {
        constexpr unsigned kMaxBits = 32;

        void logFailure(const std::string& message)
        {
            LogManager::getInstance()->log(StringView(message.data(), message.size()), "BitStream");
        }

        uint64_t lowBits(uint64_t word, unsigned count)
        {
            // Shifting a 64-bit value by 64 is undefined, so a full-width count returns the word
            // unchanged.
            return count >= 64 ? word : word & ((uint64_t(1) << count) - 1);
        }
    }

    BitStream::BitStream(ByteView data)
    : m_data(data.getData())
    , m_size(static_cast<uint32_t>(data.getSize()))
    {
    }

    BitStream::BitStream(BufferView<unsigned char> data)
    : BitStream(ByteView(data.getData(), data.getSize()))
    {
    }

    unsigned char BitStream::getCurrentByte() const
    {
        if (m_byteCounter >= m_size)
        {
            logFailure("Stream has no current byte (byte " + std::to_string(m_byteCounter) + " over " +
                       std::to_string(m_size) + "). Returning 0.");
            return 0;
        }
        return m_data[m_byteCounter];
    }

    bool BitStream::isInside(unsigned n) const
    {
        if (n > kMaxBits)
        {
            // The value would not fit the result: refused rather than silently cut.
            logFailure("Stream asked for " + std::to_string(n) + " bits, more than 32. Returning 0.");
            return false;
        }
        // Wide arithmetic, so that counters already past the end cannot wrap back inside.
        const uint64_t end = uint64_t(m_bitCounter) + 8 * uint64_t(m_byteCounter) + n;
        // Equality passes: a field may end exactly on the last bit of the data.
        if (end <= 8 * uint64_t(m_size))
            return true;
        logFailure("Stream trying to read outside of its bounds (byte " + std::to_string(m_byteCounter) +
                   " over " + std::to_string(m_size) + "). Returning 0.");
        return false;
    }

    uint32_t BitStream::peekMsb(unsigned n) const
    {
        if (n == 0 || !isInside(n))
            return 0;
        // Up to five bytes when the bit counter is not 0: gathered in 64 bits.
        const unsigned k = touchedBytes(n);
        uint64_t word = 0;
        for (unsigned i = 0; i < k; ++i)
            word |= uint64_t(m_data[m_byteCounter + i]) << (8 * (k - i - 1));
        // Bits left once those already consumed at the top are dropped. With bit counter 3 and n =
        // 7, k is 2 and kept is 13; masking to 13 bits and shifting right by 6 leaves the 7 wanted
        // bits.
        const unsigned kept = 8 * k - m_bitCounter;
        return static_cast<uint32_t>(lowBits(word, kept) >> (kept - n));
    }

    uint32_t BitStream::peekLsb(unsigned n) const
    {
        if (n == 0 || !isInside(n))
            return 0;
        const unsigned k = touchedBytes(n);
        uint64_t word = 0;
        for (unsigned i = 0; i < k; ++i)
            word |= uint64_t(m_data[m_byteCounter + i]) << (8 * i);
        // Consumed bits sit at the bottom here: with bit counter 3 and n = 7, the low 10 bits are
        // kept and then shifted right by 3.
        return static_cast<uint32_t>(lowBits(word, m_bitCounter + n) >> m_bitCounter);
    }

    uint32_t BitStream::readMsb(unsigned n)
    {
        const uint32_t value = peekMsb(n);
        moveForward(n);
        return value;
    }

    uint32_t BitStream::readLsb(unsigned n)
    {
        const uint32_t value = peekLsb(n);
        moveForward(n);
        return value;
    }

    void BitStream::moveForward(unsigned n)
    {
        // Carries whole bytes so that the bit counter stays below 8, which touchedBytes and both
        // peeks rely on: from bit 6, moving 5 gives 11, so one byte further and bit 3.
        const uint32_t bits = m_bitCounter + n;
        m_byteCounter += bits / 8;
        m_bitCounter = bits % 8;
    }
}
