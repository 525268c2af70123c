#include <QuenvarImages/jpeg/JpgBitReader.h>
#include <QuenvarImages/jpeg/JpgHuffmanDecoder.h>
#include <QuenvarImages/jpeg/JpgTables.h>

#include <gtest/gtest.h>

using namespace qvImages;

// The one-lookup coefficient of an AC table holds what the code lookup and the value bits give, and uses
// as many bits, for every 16-bit window of both typical tables; symbols without value bits (end of block,
// runs of sixteen zeros) are never taken from it.
TEST(JpegHuffman, CoefficientLookupMatchesCodeAndValue)
{
    for (const JpgTables::HuffmanCodeCounts* counts : {&JpgTables::luminanceAc, &JpgTables::chrominanceAc})
    {
        JpgHuffmanDecoder table;
        ASSERT_TRUE(table.build(counts->counts, counts->symbols));
        unsigned int whole = 0;
        for (unsigned int window = 0; window < 65536; ++window)
        {
            const unsigned char bytes[4] = {static_cast<unsigned char>(window >> 8), static_cast<unsigned char>(window),
                                            0x55, 0x55};
            if (bytes[0] == 0xFF || bytes[1] == 0xFF)
                continue;
            JpgBitReader slow(bytes, bytes + 4);
            slow.ensure(31);
            const int coefficient = table.peekCoefficient(slow.peekUnchecked(16));
            const unsigned int symbol = static_cast<unsigned int>(table.decodeUnchecked(slow));
            const int value = slow.readValueUnchecked(symbol & 15);
            if (coefficient == 0)
                continue;
            ++whole;
            ASSERT_NE(symbol & 15, 0u) << window;
            EXPECT_EQ(coefficient >> 8, value) << window;
            EXPECT_EQ((coefficient >> 4) & 15, static_cast<int>(symbol >> 4)) << window;
            JpgBitReader fast(bytes, bytes + 4);
            fast.ensure(31);
            fast.skip(static_cast<unsigned int>(coefficient) & 15);
            EXPECT_EQ(fast.peekUnchecked(16), slow.peekUnchecked(16)) << window;
        }
        // Most windows start with a short code and a short value.
        EXPECT_GT(whole, 20000u);
    }
}
