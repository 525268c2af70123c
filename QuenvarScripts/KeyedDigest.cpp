/*
 * Computes a 64-bit SipHash-2-4 digest from a 16-byte key and a run of bytes. The key seeds four
 * state words, the data is mixed in eight bytes at a time with two rounds each, and four more
 * rounds finish the result. The process-key variant draws its key once and then takes the same
 * path.
 */
#include <QuenvarScripts/KeyedDigest.h>

#include <array>
#include <cstring>
#include <random>

namespace qvScripts
{
    namespace
    {
        // Needs bits between 1 and 63: with 0 the right shift would be by 64, which is undefined.
        uint64_t rotate(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

        // Assembles the word by shifts, so the result does not depend on the machine's byte order:
        // the bytes 01 02 give 0x0201. A count of 0 gives 0, and count must not exceed 8.
        uint64_t readLittleEndian(const unsigned char* bytes, size_t count)
        {
            uint64_t value = 0;
            for (size_t i = 0; i < count; ++i)
                value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
            return value;
        }

        struct SipState
        {
            uint64_t v0, v1, v2, v3;

            void round()
            {
                v0 += v1;
                v1 = rotate(v1, 13);
                v1 ^= v0;
                v0 = rotate(v0, 32);
                v2 += v3;
                v3 = rotate(v3, 16);
                v3 ^= v2;
                v0 += v3;
                v3 = rotate(v3, 21);
                v3 ^= v0;
                v2 += v1;
                v1 = rotate(v1, 17);
                v1 ^= v2;
                v2 = rotate(v2, 32);
            }

            void absorb(uint64_t word)
            {
                v3 ^= word;
                round();
                round();
                v0 ^= word;
            }
        };

        std::array<uint8_t, 16> drawProcessKey()
        {
            std::random_device source;
            std::array<uint8_t, 16> key{};
            for (size_t i = 0; i < key.size(); i += 4)
            {
                // Each draw gives 32 bits, so four of them fill the key.
                const uint32_t word = source();
                std::memcpy(key.data() + i, &word, 4);
            }
            return key;
        }
    }

    uint64_t KeyedDigest::compute(const uint8_t key[16], const unsigned char* data, size_t size)
    {
        const uint64_t k0 = readLittleEndian(key, 8);
        const uint64_t k1 = readLittleEndian(key + 8, 8);
        SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                       k1 ^ 0x7465646279746573ULL};
        const size_t whole = size - size % 8;
        for (size_t at = 0; at < whole; at += 8)
            state.absorb(readLittleEndian(data + at, 8));
        // The last word holds the 0 to 7 leftover bytes at the bottom and the size modulo 256 in
        // its top byte. For 11 bytes, whole is 8, three bytes remain and the top byte is 11. An
        // empty input still absorbs this one word.
        state.absorb(readLittleEndian(data + whole, size - whole) | (static_cast<uint64_t>(size & 0xff) << 56));
        state.v2 ^= 0xff;
        for (int i = 0; i < 4; ++i)
            state.round();
        return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
    }

    uint64_t KeyedDigest::computeWithProcessKey(const unsigned char* data, size_t size)
    {
        // Drawn on first use; static initialisation is thread-safe.
        static const std::array<uint8_t, 16> key = drawProcessKey();
        return compute(key.data(), data, size);
    }
}
