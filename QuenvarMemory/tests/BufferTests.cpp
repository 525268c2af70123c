/*
 * Checks Buffer, the owning byte array, for its contents and for which block of memory it holds.
 * Comparing getData() before and after an operation shows whether a block was reused, handed over
 * or dropped. A buffer without bytes is expected to hold a null pointer, however it became empty:
 * by construction, erase, resize, assignment or being moved from.
 */
#include <QuenvarMemory/Buffer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using qvMemory::Buffer;

namespace
{
    std::vector<unsigned char> bytesOf(const Buffer& buffer)
    {
        return std::vector<unsigned char>(buffer.begin(), buffer.end());
    }

    Buffer zeroToFour()
    {
        return Buffer{0, 1, 2, 3, 4};
    }
}

TEST(Buffer, EmptyFormsHoldANullPointer)
{
    const unsigned char byte = 7;
    // The third form passes a valid pointer with a length of 0, and the result must still be null.
    for (const Buffer& b : {Buffer(), Buffer(size_t(0)), Buffer(&byte, 0), Buffer{}})
    {
        EXPECT_EQ(b.getData(), nullptr);
        EXPECT_EQ(b.getSize(), 0u);
        EXPECT_TRUE(b.empty());
    }
    EXPECT_EQ(bytesOf(Buffer(4)), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(Buffer, EraseTable)
{
    struct Case
    {
        size_t index;
        size_t count;
        std::vector<unsigned char> expected;
    };
    // An index equal to the size, as in {5, 3}, is accepted and removes nothing.
    const Case cases[] = {
        {1, 2, {0, 3, 4}},
        {3, 5, {0, 1, 2}},
        {0, 5, {}},
        {2, 0, {0, 1, 2, 3, 4}},
        {4, 1, {0, 1, 2, 3}},
        {0, 1, {1, 2, 3, 4}},
        {5, 3, {0, 1, 2, 3, 4}},
        // A count meaning "to the end" must not wrap index + count.
        {3, SIZE_MAX, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        Buffer b = zeroToFour();
        b.erase(c.index, c.count);
        EXPECT_EQ(bytesOf(b), c.expected) << "erase(" << c.index << ", " << c.count << ")";
        if (c.expected.empty())
        {
            EXPECT_EQ(b.getData(), nullptr);
        }
    }
}

TEST(Buffer, ResizeAndAppend)
{
    Buffer b{9, 8};
    // Only the two old bytes are compared afterwards; the values of the three added ones are not
    // asserted.
    b.resize(5);
    EXPECT_EQ(b.getSize(), 5u);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[1], 8);
    b.resize(1);
    EXPECT_EQ(bytesOf(b), (std::vector<unsigned char>{9}));
    b.resize(0);
    EXPECT_EQ(b.getData(), nullptr);

    b.append(3);
    EXPECT_EQ(bytesOf(b), (std::vector<unsigned char>{3}));
    // The argument is a byte of the buffer itself, so it must be read before append gives up the
    // old block.
    b.append(b[0]);
    EXPECT_EQ(bytesOf(b), (std::vector<unsigned char>{3, 3}));
}

TEST(Buffer, CopyAndMoveAssignment)
{
    Buffer a{1, 2, 3};
    Buffer& alias = a;
    a = alias;
    EXPECT_EQ(bytesOf(a), (std::vector<unsigned char>{1, 2, 3}));
    // Moving a buffer onto itself must keep its bytes, not release or null them.
    a = std::move(alias);
    EXPECT_EQ(bytesOf(a), (std::vector<unsigned char>{1, 2, 3}));

    // Equal sizes reuse the destination block.
    Buffer b{7, 7, 7};
    unsigned char* block = b.getData();
    b = a;
    EXPECT_EQ(b.getData(), block);
    EXPECT_EQ(bytesOf(b), bytesOf(a));

    // Sizes differ here, 1 against 3, so the copy cannot fit into the old block.
    Buffer c{5};
    c = a;
    EXPECT_EQ(bytesOf(c), bytesOf(a));
    c = Buffer();
    EXPECT_EQ(c.getData(), nullptr);

    Buffer moved(std::move(a));
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.getSize(), 0u);
    Buffer target;
    target = std::move(moved);
    EXPECT_EQ(moved.getData(), nullptr);
    EXPECT_EQ(bytesOf(target), (std::vector<unsigned char>{1, 2, 3}));
}

TEST(Buffer, OwnershipHandOver)
{
    Buffer b{4, 5, 6};
    const unsigned char* original = b.getData();
    // From here the block belongs to handed, a plain descriptor, until createAndTakeMemory below
    // passes it to another Buffer.
    qvMemory::BufferDataDescriptor handed = b.relinquishDataOwnership();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.getData(), nullptr);
    ASSERT_EQ(handed.data, original);
    ASSERT_EQ(handed.size, 3u);
    EXPECT_EQ(handed.data[2], 6);

    // The block comes back in without a copy and is freed by the Buffer (the sanitizers see a leak or a
    // double free otherwise).
    Buffer adopted = Buffer::createAndTakeMemory(handed.data, handed.size);
    EXPECT_EQ(adopted.getData(), original);
    EXPECT_EQ(adopted.getSize(), 3u);

    // Blocks to be adopted come from malloc. After the call the Buffer owns the block, so the test
    // does not free raw.
    auto* raw = static_cast<unsigned char*>(std::malloc(2));
    std::memset(raw, 0xab, 2);
    Buffer fromMalloc = Buffer::createAndTakeMemory(raw, 2);
    EXPECT_EQ(fromMalloc[1], 0xab);
}
