/*
 * Checks a table that decodes prefix codes by direct lookup. A descriptor gives the number of
 * codes of each length and the symbols in code order; the table built from it has two to the power
 * of the longest length entries, each with a code's length and symbol. A decoder peeks that many
 * bits, looks them up, and moves on by the length found, so the bits that belong to the next code
 * are read again.
 */
#include <QuenvarMemory/BitStream.h>
#include <QuenvarMemory/HuffmanLut.h>
#include <QuenvarMemory/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using qvMemory::HuffmanLut;
using qvMemory::HuffmanTreeDescriptor;

namespace
{
    // Builds a descriptor from pairs of code length and count. Length 1 goes to slot 0, so a
    // length must be at least 1, and a count must fit in a byte.
    HuffmanTreeDescriptor descriptor(std::vector<std::pair<unsigned, unsigned>> lengthCounts,
                                     std::vector<uint16_t> symbols)
    {
        HuffmanTreeDescriptor result;
        for (const auto& [length, count] : lengthCounts)
            result.codeCounts[length - 1] = static_cast<unsigned char>(count);
        result.symbols = qvMemory::BufferCast<uint16_t>(symbols);
        return result;
    }

    // Flattens the table into pairs of length and symbol, so that one comparison covers every
    // index.
    std::vector<std::pair<unsigned, unsigned>> entries(const HuffmanLut& lut)
    {
        std::vector<std::pair<unsigned, unsigned>> result;
        for (unsigned i = 0; i < lut.getLutSize(); ++i)
            result.emplace_back(lut.get(i).length, lut.get(i).symbol);
        return result;
    }
}

TEST(HuffmanLut, EachCodeOwnsTheIndexesOfItsTopBits)
{
    const HuffmanLut lut(descriptor({{2, 2}, {3, 1}}, {1, 2, 3}));
    EXPECT_EQ(lut.getMaxSymbolSize(), 3u);
    EXPECT_EQ(lut.getLutSize(), 8u);
    // The codes are 00, 01 and 100. A two-bit code leaves one of the three index bits open and so
    // fills two entries; 100 is index 4, and the unused indexes 5 to 7 repeat the last symbol.
    const std::vector<std::pair<unsigned, unsigned>> expected = {
        {2, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {3, 3}, {3, 3}};
    EXPECT_EQ(entries(lut), expected);
    // Indexes past the table wrap round: 8 reads entry 0 and 13 reads entry 5.
    EXPECT_EQ(lut.get(8).symbol, lut.get(0).symbol);
    EXPECT_EQ(lut.get(13).length, 3u);
}

TEST(HuffmanLut, DegenerateCodes)
{
    const HuffmanLut none(descriptor({}, {}));
    // With no codes the longest length is 0, which still gives one entry; its length 0 would move
    // a decoder by nothing.
    EXPECT_EQ(none.getLutSize(), 1u);
    EXPECT_EQ(none.getMaxSymbolSize(), 0u);
    EXPECT_EQ(none.get(0).length, 0u);
    EXPECT_EQ(none.get(12345).symbol, 0u);

    const HuffmanLut single(descriptor({{1, 1}}, {42}));
    // The only code is 0, yet index 1 gives the same symbol.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{1, 42}, {1, 42}};
    EXPECT_EQ(entries(single), expected);

    // Codes 0 and 1000000000000000: the table spans every 16-bit index, the rest taking the last symbol.
    const HuffmanLut longest(descriptor({{1, 1}, {16, 1}}, {7, 300}));
    EXPECT_EQ(longest.getLutSize(), 65536u);
    EXPECT_EQ(longest.get(0x7FFF).symbol, 7u);
    EXPECT_EQ(longest.get(0x8000).length, 16u);
    EXPECT_EQ(longest.get(0xFFFF).symbol, 300u);
}

TEST(HuffmanLut, CopiesAreDeep)
{
    // Starts with a table of another size, so the assignment has to replace it. The original is
    // gone before the last checks, which therefore read the copy's own entries.
    HuffmanLut copy(descriptor({{1, 1}}, {5}));
    {
        const HuffmanLut original(descriptor({{2, 2}, {3, 1}}, {1, 2, 3}));
        copy = original;
        const HuffmanLut constructed(original);
        EXPECT_EQ(entries(constructed), entries(original));
    }
    EXPECT_EQ(copy.getLutSize(), 8u);
    EXPECT_EQ(copy.getMaxSymbolSize(), 3u);
    EXPECT_EQ(copy.get(5).symbol, 3u);
}

TEST(HuffmanLut, DecodesABitStream)
{
    // Symbols 1 (00), 2 (01), 3 (100): 3 1 2 3 packs as 100 00 01 100 plus padding.
    const HuffmanLut lut(descriptor({{2, 2}, {3, 1}}, {1, 2, 3}));
    // The peeks see 100, 000, 011 and 100, moving by 3, 2, 2 and 3 bits; the last one crosses into
    // the second byte.
    const unsigned char bytes[] = {0b10000011, 0b00000000};
    qvMemory::BitStream stream(qvMemory::ByteView(bytes, 2));
    std::vector<unsigned> decoded;
    for (int i = 0; i < 4; ++i)
    {
        const qvMemory::HuffmanSymbol entry = lut.get(stream.peekMsb(lut.getMaxSymbolSize()));
        decoded.push_back(entry.symbol);
        stream.moveForward(entry.length);
    }
    EXPECT_EQ(decoded, (std::vector<unsigned>{3, 1, 2, 3}));
}

TEST(HuffmanLut, CountsBeyondTheSymbolsAreIgnoredWithAMessage)
{
    qvTestSupport::CapturingLogger logger;
    qvMemory::LogManager::getInstance()->setReceiver(&logger);
    const HuffmanLut lut(descriptor({{2, 2}, {3, 4}}, {1, 2, 3}));
    // Detached before the first assertion, which may leave the test early, because the receiver is
    // a pointer to a local object.
    qvMemory::LogManager::getInstance()->setReceiver(nullptr);

    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].source, "HuffmanLut");
    // Six codes are announced for three symbols. The longest length still sets the size of the
    // table.
    EXPECT_EQ(lut.getLutSize(), 8u);
    EXPECT_EQ(lut.get(1).symbol, 1u);
    EXPECT_EQ(lut.get(7).symbol, 3u);

    // Over-full counts: the codes that pass the table are left out, the others stay where they belong.
    const HuffmanLut overFull(descriptor({{1, 3}}, {4, 5, 6}));
    // Three codes of one bit would be 0, 1 and 10, and the third lies past the two entries.
    EXPECT_EQ(overFull.getLutSize(), 2u);
    EXPECT_EQ(overFull.get(0).symbol, 4u);
    EXPECT_EQ(overFull.get(1).symbol, 5u);
}
