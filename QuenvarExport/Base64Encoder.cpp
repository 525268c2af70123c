/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time, with the
 * incomplete last group handled after the main loop. Both directions compute the exact output size
 * first and then write through a moving pointer, so the size formulas and the loops must change
 * together. Decoding checks the whole text against a lookup table before it allocates anything,
 * and logs the first bad character.
 */
#include <QuenvarExport/Base64Encoder.h>

#include <QuenvarExport/LogManager.h>

#include <array>
#include <cstdint>
#include <string>

namespace qvExport
{
    namespace
    {
        constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Cannot clash with a decoded value, since those end at 63.
        constexpr uint8_t kInvalid = 0xFF;

        // Character to 6-bit value, built at compile time from the alphabet and only read afterwards.
        constexpr std::array<uint8_t, 256> buildDecodingTable()
        {
            std::array<uint8_t, 256> table{};
            // The zeros from initialisation would read as the letter A, so every entry is marked
            // invalid before the alphabet is filled in.
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = kInvalid;
            for (uint8_t value = 0; value < 64; ++value)
                table[static_cast<unsigned char>(kAlphabet[value])] = value;
            return table;
        }

        constexpr std::array<uint8_t, 256> kDecodingTable = buildDecodingTable();
    }

    qvMemory::Buffer Base64Encoder::encode(const qvMemory::BufferView<unsigned char>& bytes)
    {
        const size_t size = bytes.getSize();
        if (size == 0)
            return qvMemory::Buffer();
        // Rounds up to whole groups of four characters: 1 byte gives 4, and 4 bytes give 8.
        qvMemory::Buffer text((size + 2) / 3 * 4);
        const unsigned char* in = bytes.getData();
        unsigned char* out = text.getData();
        size_t i = 0;
        for (; i + 3 <= size; i += 3)
        {
            // Packs three bytes into 24 bits and cuts them into four 6-bit indexes. "Man" is
            // 0x4D616E, which gives 19, 22, 5 and 46, so "TWFu".
            const uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
            *out++ = kAlphabet[(group >> 18) & 63];
            *out++ = kAlphabet[(group >> 12) & 63];
            *out++ = kAlphabet[(group >> 6) & 63];
            *out++ = kAlphabet[group & 63];
        }
        const size_t rest = size - i;
        if (rest != 0)
        {
            // Absent bytes count as zero bits, and padding replaces the characters they would
            // fill: "M" becomes "TQ==" and "Ma" becomes "TWE=".
            const uint32_t group = (uint32_t(in[i]) << 16) | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0u);
            *out++ = kAlphabet[(group >> 18) & 63];
            *out++ = kAlphabet[(group >> 12) & 63];
            *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
            *out++ = '=';
        }
        return text;
    }

    qvMemory::Buffer Base64Encoder::decode(const qvMemory::BufferView<unsigned char>& text)
    {
        size_t n = text.getSize();
        // One character cannot hold a byte, and the padding test below needs two characters to
        // look at.
        if (n < 2)
            return qvMemory::Buffer();
        const unsigned char* in = text.getData();
        // The last but one position is tested first, and n - 1 then points at it again. "TQ=="
        // goes from 4 to 3 to 2, while "TWE=" only loses its last character.
        if (in[n - 2] == '=')
            --n;
        if (in[n - 1] == '=')
            --n;

        const size_t rest = n % 4;
        // Two leftover characters hold one byte and three hold two, so 7 characters give 3 + 2 = 5
        // bytes.
        const size_t outputSize = n / 4 * 3 + (rest >= 2 ? rest - 1 : 0);
        // A single leftover character carries less than a byte and is not read.
        const size_t used = n - (rest == 1 ? 1 : 0);
        // Checking everything up front means no partial result, and lets the loops below use the
        // table without testing each entry. Padding left in the middle is refused here too.
        for (size_t i = 0; i < used; ++i)
        {
            if (kDecodingTable[in[i]] == kInvalid)
            {
                const std::string line = "Character " + std::to_string(unsigned(in[i])) + " at offset " +
                                         std::to_string(i) + " is not Base64: nothing decoded";
                LogManager::getInstanceRef().log(qvMemory::StringView(line.data(), line.size()), "Base64Encoder");
                return qvMemory::Buffer();
            }
        }
        // Reached by a text such as "A=", where only one character remains once the padding is
        // gone.
        if (outputSize == 0)
            return qvMemory::Buffer();

        qvMemory::Buffer bytes(outputSize);
        unsigned char* out = bytes.getData();
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const uint32_t group = (uint32_t(kDecodingTable[in[i]]) << 18) | (uint32_t(kDecodingTable[in[i + 1]]) << 12) |
                                   (uint32_t(kDecodingTable[in[i + 2]]) << 6) | kDecodingTable[in[i + 3]];
            *out++ = static_cast<unsigned char>(group >> 16);
            *out++ = static_cast<unsigned char>(group >> 8);
            *out++ = static_cast<unsigned char>(group);
        }
        if (rest >= 2)
        {
            // Rebuilds the high bits of the last group: "TWE" gives 0x4D6100, of which the top two
            // bytes are written.
            uint32_t group = (uint32_t(kDecodingTable[in[i]]) << 18) | (uint32_t(kDecodingTable[in[i + 1]]) << 12);
            if (rest == 3)
                group |= uint32_t(kDecodingTable[in[i + 2]]) << 6;
            *out++ = static_cast<unsigned char>(group >> 16);
            if (rest == 3)
                *out++ = static_cast<unsigned char>(group >> 8);
        }
        return bytes;
    }
}
