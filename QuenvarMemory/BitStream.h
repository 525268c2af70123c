#pragma once

#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/MemoryApi.h>

#include <cstdint>

namespace qvMemory
{
    // Reads bit fields of up to 32 bits from viewed bytes, most or least significant bit first. A stream is
    // read in one bit order: both orders share the counters but count a byte's bits from opposite ends.
    // The stream owns nothing; the viewed bytes must outlive it. Data is below 2^29 bytes (positions are
    // counted in bits in 32 bits).
    class QV_MEMORY_API BitStream
    {
    public:
        explicit BitStream(ByteView data);
        explicit BitStream(BufferView<unsigned char> data);
        BitStream(const BitStream&) = default;
        BitStream& operator=(const BitStream&) = default;
        ~BitStream() = default;

        ByteView getData() const { return ByteView(m_data, m_size); }
        // 0 (with a logged message) at the end of the data.
        unsigned char getCurrentByte() const;
        uint32_t getByteCounter() const { return m_byteCounter; }
        uint32_t getBitCounter() const { return m_bitCounter; }

        // The next n bits (n at most 32) without moving; 0 and a logged message when they pass the end.
        uint32_t peekMsb(unsigned n) const;
        uint32_t peekLsb(unsigned n) const;
        // The same, then moveForward(n), even past the end.
        uint32_t readMsb(unsigned n);
        uint32_t readLsb(unsigned n);
        // No bounds test.
        void moveForward(unsigned n);

    private:
        bool isInside(unsigned n) const;
        unsigned touchedBytes(unsigned n) const { return (n + 7 + m_bitCounter) / 8; }

        const unsigned char* m_data;
        uint32_t m_size;
        uint32_t m_byteCounter = 0;
        uint32_t m_bitCounter = 0;
    };
}
