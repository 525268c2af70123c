#pragma once

#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/MemoryApi.h>

#include <cstdint>

namespace qvMemory
{
    // One entry of a Huffman lookup table: the code length in bits and the decoded symbol.
    struct HuffmanSymbol
    {
        uint16_t length;
        uint16_t symbol;
    };

    // A canonical Huffman code as a JPEG DHT segment carries it.
    struct HuffmanTreeDescriptor
    {
        // In code order: the symbols of length 1 first, then of length 2, and so on.
        BufferCast<uint16_t> symbols;
        // Entry i: how many codes have length i + 1.
        unsigned char codeCounts[16] = {};
    };

    // Direct lookup table of a canonical Huffman code, indexed by the next L bits of a stream (most
    // significant bit first), L being the longest code length. Each code owns every index whose top bits are
    // the code; indexes above the last code take the last code's symbol.
    class QV_MEMORY_API HuffmanLut
    {
    public:
        explicit HuffmanLut(const HuffmanTreeDescriptor& descriptor);
        HuffmanLut(const HuffmanLut&) = default;
        HuffmanLut& operator=(const HuffmanLut&) = default;
        ~HuffmanLut() = default;

        // The entry at index modulo the table size.
        HuffmanSymbol get(unsigned index) const { return m_table[index & (m_lutSize - 1)]; }
        uint32_t getLutSize() const { return m_lutSize; }
        uint32_t getMaxSymbolSize() const { return m_maxSymbolSize; }

    private:
        BufferCast<HuffmanSymbol> m_table;
        uint32_t m_lutSize = 1;
        uint32_t m_maxSymbolSize = 0;
    };
}
