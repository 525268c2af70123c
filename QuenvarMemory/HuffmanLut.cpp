#include <QuenvarMemory/HuffmanLut.h>

#include <QuenvarMemory/LogManager.h>

#include <string>
#include <vector>

namespace qvMemory
{
    namespace
    {
        constexpr unsigned kMaxLength = 16;

        struct Code
        {
            uint32_t length;
            uint32_t code;
            uint16_t symbol;
        };
    }

    HuffmanLut::HuffmanLut(const HuffmanTreeDescriptor& descriptor)
    {
        for (unsigned i = 0; i < kMaxLength; ++i)
            if (descriptor.codeCounts[i] != 0)
                m_maxSymbolSize = i + 1;
        m_lutSize = uint32_t(1) << m_maxSymbolSize;
        m_table.resize(m_lutSize);

        // Canonical codes: consecutive within a length, doubled when the length grows.
        std::vector<Code> codes;
        const size_t symbolCount = descriptor.symbols.getSize();
        uint32_t code = 0;
        for (unsigned length = 1; length <= kMaxLength; ++length)
        {
            for (unsigned i = 0; i < descriptor.codeCounts[length - 1]; ++i)
            {
                if (codes.size() == symbolCount)
                {
                    // Reading on would run past the symbol list: the codes named so far are kept.
                    const std::string message = "Code counts need more symbols than the " +
                                                std::to_string(symbolCount) + " given. Ignoring the rest.";
                    LogManager::getInstance()->log(StringView(message.data(), message.size()), "HuffmanLut");
                    length = kMaxLength;
                    break;
                }
                codes.push_back({length, code, descriptor.symbols[codes.size()]});
                ++code;
            }
            code <<= 1;
        }

        // From the last code back, each fills from its first index up to where the next code began.
        uint32_t limit = m_lutSize;
        for (size_t i = codes.size(); i-- > 0;)
        {
            const Code& entry = codes[i];
            // 64 bits: the codes of an over-full count may pass the table, and are then simply left out.
            const uint64_t first = uint64_t(entry.code) << (m_maxSymbolSize - entry.length);
            if (first >= limit)
                continue;
            for (uint32_t index = static_cast<uint32_t>(first); index < limit; ++index)
                m_table[index] = HuffmanSymbol{static_cast<uint16_t>(entry.length), entry.symbol};
            limit = static_cast<uint32_t>(first);
        }
    }
}
