/*
 * Checks reading bits in both orders, from the top or the bottom of each byte, and how the
 * position moves. Each test compares values worked out by hand from a few fixed bytes. The fixture
 * routes the memory library's log messages into a capturing logger, so a test can show that valid
 * reads log nothing and that refused ones return zero with a message.
 */
#include <QuenvarMemory/BitStream.h>
#include <QuenvarMemory/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

using qvMemory::BitStream;
using qvMemory::ByteView;

namespace
{
    // In bits 10100101 00001111: the nibbles differ, so a read in the wrong order or from the
    // wrong half shows.
    const unsigned char kA50F[] = {0xA5, 0x0F};

    // Captures the memory library's messages for one test.
    class BitStreamTest : public ::testing::Test
    {
    protected:
        void SetUp() override { qvMemory::LogManager::getInstance()->setReceiver(&logger); }
        // The receiver points at a member of the fixture, so it is withdrawn before the fixture is
        // destroyed.
        void TearDown() override { qvMemory::LogManager::getInstance()->setReceiver(nullptr); }

        qvTestSupport::CapturingLogger logger;
    };
}

TEST_F(BitStreamTest, ReadsBothBitOrders)
{
    BitStream msb(ByteView(kA50F, 2));
    EXPECT_EQ(msb.readMsb(4), 0xAu);
    EXPECT_EQ(msb.peekMsb(8), 0x50u);
    EXPECT_EQ(msb.getByteCounter(), 0u);
    EXPECT_EQ(msb.getBitCounter(), 4u);

    BitStream lsb(ByteView(kA50F, 2));
    EXPECT_EQ(lsb.readLsb(4), 0x5u);
    // Least significant first, the bytes form 0x0FA5; without the 4 bits read, the next 8 are
    // 0xFA.
    EXPECT_EQ(lsb.peekLsb(8), 0xFAu);

    EXPECT_EQ(BitStream(ByteView(kA50F, 2)).peekMsb(12), 0xA50u);
    EXPECT_EQ(BitStream(ByteView(kA50F, 2)).peekLsb(12), 0xFA5u);
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(BitStreamTest, FullWidthReadsAtAnyBitOffset)
{
    const unsigned char bytes[] = {0x81, 0x23, 0x45, 0x67, 0x89};
    BitStream stream(ByteView(bytes, 5));
    EXPECT_EQ(stream.peekMsb(32), 0x81234567u);
    EXPECT_EQ(stream.peekLsb(32), 0x67452381u);
    // 32 bits across five bytes: 0x8123456789 without its top bit, then shifted right by 7.
    stream.moveForward(1);
    EXPECT_EQ(stream.peekMsb(32), uint32_t((0x8123456789ull & 0x7FFFFFFFFFull) >> 7));
    EXPECT_EQ(stream.peekLsb(32), uint32_t(0x8967452381ull >> 1));
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(BitStreamTest, CountersAdvanceByWholeBytesAndRemainder)
{
    BitStream stream(ByteView(kA50F, 2));
    stream.readMsb(3);
    stream.readMsb(5);
    // 3 + 5 bits fill the first byte exactly, so the bit counter returns to 0 and the byte counter
    // takes the carry.
    EXPECT_EQ(stream.getByteCounter(), 1u);
    EXPECT_EQ(stream.getBitCounter(), 0u);
    EXPECT_EQ(stream.getCurrentByte(), 0x0F);

    BitStream far(ByteView(kA50F, 2));
    // 17 bits are 2 bytes and 1 bit, past the end of the data; moving there logs nothing.
    far.moveForward(17);
    EXPECT_EQ(far.getByteCounter(), 2u);
    EXPECT_EQ(far.getBitCounter(), 1u);

    BitStream zero(ByteView(kA50F, 2));
    EXPECT_EQ(zero.peekMsb(0), 0u);
    EXPECT_EQ(zero.peekLsb(0), 0u);
    EXPECT_EQ(zero.readMsb(0), 0u);
    EXPECT_EQ(zero.getByteCounter(), 0u);
    EXPECT_EQ(zero.getBitCounter(), 0u);

    // Copies are independent positions over the same bytes.
    BitStream copy = stream;
    copy.readMsb(4);
    EXPECT_EQ(stream.getBitCounter(), 0u);
    EXPECT_EQ(copy.getData().getData(), kA50F);
    EXPECT_EQ(copy.getData().getSize(), 2u);
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(BitStreamTest, ReadingPastTheEndLogsAndReturnsZero)
{
    BitStream stream(ByteView(kA50F, 2));
    stream.readMsb(3);
    // Exactly the 13 bits left of 16: a read that ends on the last bit is still inside.
    EXPECT_EQ(stream.peekMsb(13), 0x50Fu);
    EXPECT_EQ(stream.peekLsb(13), 0x0FA5u >> 3);
    EXPECT_TRUE(logger.entries.empty());

    stream.readMsb(8);
    // The position is now bit 11, so 5 bits are left and 6 are refused whole, not answered in
    // part.
    EXPECT_EQ(stream.peekMsb(6), 0u);
    // Asserted, not expected, as the lines below index the entry.
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].source, "BitStream");
    EXPECT_EQ(logger.entries[0].message,
              "Stream trying to read outside of its bounds (byte 1 over 2). Returning 0.");

    // The read still moves, past the end; later reads keep failing instead of wrapping back inside.
    EXPECT_EQ(stream.readLsb(6), 0u);
    EXPECT_EQ(stream.getByteCounter(), 2u);
    EXPECT_EQ(stream.getBitCounter(), 1u);
    // From bit 17 this step reaches 0x100000001, which a 32-bit bit position would wrap to bit 1,
    // inside the data again.
    stream.moveForward(0xFFFFFFF0u);
    EXPECT_EQ(stream.peekMsb(1), 0u);
    EXPECT_EQ(logger.entries.size(), 3u);
}

TEST_F(BitStreamTest, RefusesUnanswerableRequests)
{
    const unsigned char bytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BitStream stream(ByteView(bytes, 8));
    // The stream has 64 bits, so it is the width above 32 that is refused here, not the bounds.
    EXPECT_EQ(stream.peekMsb(33), 0u);
    EXPECT_EQ(stream.peekLsb(40), 0u);
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].source, "BitStream");

    BitStream empty(ByteView(nullptr, 0));
    EXPECT_EQ(empty.getCurrentByte(), 0);
    EXPECT_EQ(empty.peekMsb(1), 0u);
    // Two messages from the wide reads and two more from the empty stream.
    EXPECT_EQ(logger.entries.size(), 4u);
}
