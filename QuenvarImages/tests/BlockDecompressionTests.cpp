/*
 * Checks the decoding of BC1, BC2 and BC3 blocks, first on single 4 x 4 blocks and then through
 * whole images. Small helpers build a block from two endpoint colours and one repeated index byte,
 * decode it to 64 bytes of RGBA8 and compare its texels. The image tests lay several such blocks
 * side by side and look at clipping, output strides, single pixel reads and short data. Refused
 * formats give an image of unknown format and a log message.
 */
#include "ImageLogCapture.h"

#include <QuenvarImages/BlockDecoder.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMaths/Vector.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace qvImages;

namespace
{
    using Texels = std::array<unsigned char, 64>;

    // Endpoints are 5:6:5 colours stored low byte first. The one index byte serves all four rows,
    // so 0x00, 0x55, 0xAA and 0xFF give every texel index 0, 1, 2 and 3.
    std::array<unsigned char, 8> bc1Block(unsigned int c0, unsigned int c1, unsigned char indices)
    {
        return {static_cast<unsigned char>(c0 & 0xFF), static_cast<unsigned char>(c0 >> 8),
                static_cast<unsigned char>(c1 & 0xFF), static_cast<unsigned char>(c1 >> 8),
                indices, indices, indices, indices};
    }

    Texels decodeBc1(const std::array<unsigned char, 8>& block)
    {
        Texels texels{};
        BlockDecoder::decodeBc1(texels.data(), block.data(), 4, 16);
        return texels;
    }

    void expectAll(const Texels& texels, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        for (int i = 0; i < 16; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(texels[4 * i], r);
            EXPECT_EQ(texels[4 * i + 1], g);
            EXPECT_EQ(texels[4 * i + 2], b);
            EXPECT_EQ(texels[4 * i + 3], a);
        }
    }

    AlignmentDescriptor layout(unsigned int rowAlignment, unsigned int pixelAlignment)
    {
        AlignmentDescriptor d{};
        d.rowAlignment = rowAlignment;
        d.pixelAlignment = pixelAlignment;
        return d;
    }
}

TEST(BlockDecoder, Bc1Palettes)
{
    // With c0 > c1 the palette has four opaque colours. Index 2 is (2 * 255 + 0) / 3 = 170, and
    // index 3 on the next line is (255 + 2 * 0) / 3 = 85.
    expectAll(decodeBc1(bc1Block(0xFFFF, 0x0000, 0xAA)), 170, 170, 170, 255);
    expectAll(decodeBc1(bc1Block(0xFFFF, 0x0000, 0xFF)), 85, 85, 85, 255);
    // c0 <= c1: three colours and transparent black.
    expectAll(decodeBc1(bc1Block(0x0000, 0xFFFF, 0xFF)), 0, 0, 0, 0);
    // Index 2 is now the mean of both endpoints, 127.5, which must round up to 128.
    expectAll(decodeBc1(bc1Block(0x0000, 0xFFFF, 0xAA)), 128, 128, 128, 255);
    // Green 32 of 63 expands to 129.52 and is written 130.
    expectAll(decodeBc1(bc1Block(32u << 5, 0, 0x00)), 0, 130, 0, 255);
    // Index 1 picks c1 unchanged, here pure blue. Red and blue endpoints also reveal swapped
    // channels, which the grey cases cannot.
    expectAll(decodeBc1(bc1Block(0xF800, 0x001F, 0x55)), 0, 0, 255, 255);
}

TEST(BlockDecoder, IndicesAddressEachTexel)
{
    // Row y uses index byte y; texel x takes bits 2x..2x+1.
    std::array<unsigned char, 8> block = bc1Block(0xFFFF, 0x0000, 0);
    block[4] = 0x1B; // texels 3, 2, 1, 0 -> indices 0, 1, 2, 3 for x = 3..0
    block[5] = 0xFF;
    Texels texels{};
    BlockDecoder::decodeBc1(texels.data(), block.data(), 4, 16);
    // Texel 0 takes the lowest two bits of 0x1B, which are 3, hence 85. The following texels have
    // indices 2, 1 and 0, hence 170, 0 and 255.
    EXPECT_EQ(texels[0], 85);
    EXPECT_EQ(texels[4], 170);
    EXPECT_EQ(texels[8], 0);
    EXPECT_EQ(texels[12], 255);
    EXPECT_EQ(texels[16], 85);
    // Byte 32 is the start of row 2, whose index byte is still 0, so it shows c0.
    EXPECT_EQ(texels[32], 255);

    // Strides are honoured: 3-byte steps would overlap, so use 8 and 40.
    std::vector<unsigned char> wide(4 * 40, 0xEE);
    BlockDecoder::decodeBc1(wide.data(), block.data(), 8, 40);
    EXPECT_EQ(wide[8], 170);
    // Byte 4 lies in the gap between two 8-byte pixel steps, so it must keep its fill value.
    EXPECT_EQ(wide[4], 0xEE);
    EXPECT_EQ(wide[40], 85);
}

TEST(BlockDecoder, Bc2AndBc3Alpha)
{
    std::array<unsigned char, 16> bc2{};
    for (int i = 0; i < 8; ++i)
        bc2[i] = 0x77; // every nibble 7
    bc2[8] = 0x00; // c0 = 0 <= c1 = 0xFFFF: BC2 still uses four colours
    bc2[9] = 0x00;
    bc2[10] = 0xFF;
    bc2[11] = 0xFF;
    for (int i = 12; i < 16; ++i)
        bc2[i] = 0xFF; // index 3 = (2 c1 + c0) / 3 = 170
    Texels texels{};
    BlockDecoder::decodeBc2(texels.data(), bc2.data(), 4, 16);
    // A 4-bit alpha widens to a byte by a factor of 17, so 7 becomes 119.
    expectAll(texels, 170, 170, 170, 119);

    // BC3 a0 = 255, a1 = 0, all indices 2: (6 * 255) / 7 = 218.57 -> 219.
    std::array<unsigned char, 16> bc3{};
    bc3[0] = 255;
    bc3[1] = 0;
    // The octal constant holds ten digits of 2. The mask keeps eight, the 24 bits that cover half
    // a block, and the loop stores them low byte first for each half.
    const unsigned int twos = 02222222222u & 0xFFFFFFu; // eight 3-bit fields of 2
    for (int half = 0; half < 2; ++half)
    {
        bc3[2 + 3 * half] = static_cast<unsigned char>(twos & 0xFF);
        bc3[3 + 3 * half] = static_cast<unsigned char>((twos >> 8) & 0xFF);
        bc3[4 + 3 * half] = static_cast<unsigned char>((twos >> 16) & 0xFF);
    }
    BlockDecoder::decodeBc3(texels.data(), bc3.data(), 4, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texels[4 * i + 3], 219);

    // a0 = 0 <= a1 = 255: index 6 gives 0 and index 7 gives 255. Texel 0 index 6, texel 1 index 7,
    // texel 8 index 7.
    bc3 = {};
    bc3[0] = 0;
    bc3[1] = 255;
    // Texel 0 owns the lowest three bits and texel 1 the next three. Byte 5 opens the second
    // 24-bit half, so its low bits belong to texel 8.
    bc3[2] = 6 | (7 << 3);
    bc3[5] = 7;
    BlockDecoder::decodeBc3(texels.data(), bc3.data(), 4, 16);
    EXPECT_EQ(texels[3], 0);
    EXPECT_EQ(texels[7], 255);
    EXPECT_EQ(texels[4 * 8 + 3], 255);
    EXPECT_EQ(texels[4 * 2 + 3], 0); // index 0 = a0
}

TEST(BlockDecompression, PartialBlocksAreDecodedAndClipped)
{
    // 6 x 6 BC1: 2 x 2 blocks, each a solid colour of its own.
    const unsigned int colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    qvMemory::Buffer blocks(32);
    for (int b = 0; b < 4; ++b)
    {
        // Each colour is above 0, so c0 > c1 holds, and index 0 makes the whole block that colour.
        const std::array<unsigned char, 8> block = bc1Block(colours[b], 0, 0x00);
        std::copy(block.begin(), block.end(), blocks.getData() + 8 * b);
    }
    Image image(std::move(blocks), 6, 6, 1, BC1, 0, 0, 0);
    const Image out = image.decompress(layout(16, 1));
    ASSERT_EQ(out.getFormat(), RGBA8);
    EXPECT_EQ(out.getWidth(0), 6u);
    EXPECT_EQ(out.getHeight(0), 6u);
    // Six RGBA8 texels take 24 bytes, and a row alignment of 16 raises that to 32.
    EXPECT_EQ(out.getRowByteSize(0), 32u);
    ASSERT_EQ(out.getDataByteSize(), 6u * 32u);
    const unsigned char* d = out.getDataPtr();
    auto texel = [&](unsigned int x, unsigned int y) { return d + y * 32 + x * 4; };
    EXPECT_EQ(texel(0, 0)[0], 255);
    EXPECT_EQ(texel(5, 0)[1], 255); // right partial block: green
    EXPECT_EQ(texel(5, 0)[3], 255);
    EXPECT_EQ(texel(0, 5)[2], 255); // bottom partial block: blue
    EXPECT_EQ(texel(5, 5)[0], 255); // corner: white
    EXPECT_EQ(texel(5, 5)[1], 255);
    // The row padding past 6 texels stays zero.
    for (unsigned int y = 0; y < 6; ++y)
        for (unsigned int i = 24; i < 32; ++i)
            EXPECT_EQ(d[y * 32 + i], 0);

    // A pixel stride of 8 spreads the texels.
    const Image padded = image.decompress(layout(1, 8));
    EXPECT_EQ(padded.getPixelByteSize(), 8u);
    EXPECT_EQ(padded.getRowByteSize(0), 48u);
    // Texel 5 of row 0 starts at byte 40, and its green byte is set because it comes from the
    // second, green block.
    EXPECT_EQ(padded.getDataPtr()[5 * 8 + 1], 255);
}

TEST(BlockDecompression, GetPixelDecodesTheTexel)
{
    qvMemory::Buffer bytes(16);
    const std::array<unsigned char, 8> first = bc1Block(0xFFFF, 0, 0xAA);
    const std::array<unsigned char, 8> second = bc1Block(0xF800, 0, 0x00);
    std::copy(first.begin(), first.end(), bytes.getData());
    std::copy(second.begin(), second.end(), bytes.getData() + 8);
    Image image(std::move(bytes), 8, 4, 1, BC1, 0, 0, 0);
    // Texel (3, 3) is the last one of the first block. The x of 6 used below lies in the second
    // block, at column 2. Channels come back as 0 to 255, not scaled to 1.
    const qvMaths::Vector a = image.getPixel(3, 3, 0, 0);
    EXPECT_FLOAT_EQ(a.x, 170);
    EXPECT_FLOAT_EQ(a.w, 255);
    const qvMaths::Vector b = image.getPixel(6, 1, 0, 0);
    EXPECT_FLOAT_EQ(b.x, 255);
    EXPECT_FLOAT_EQ(b.y, 0);
}

TEST(BlockDecompression, TinyAndShortImages)
{
    // 1 x 1 BC1: one whole block, one texel out.
    qvMemory::Buffer one(8);
    const std::array<unsigned char, 8> block = bc1Block(0x07E0, 0, 0x00);
    std::copy(block.begin(), block.end(), one.getData());
    Image tiny(std::move(one), 1, 1, 1, BC1, 0, 0, 0);
    const Image out = tiny.decompress(layout(1, 1));
    ASSERT_EQ(out.getDataByteSize(), 4u);
    EXPECT_EQ(out.getDataPtr()[1], 255);

    // Data shorter than the description: the missing blocks stay zero, nothing is read beyond.
    Image shortData(qvMemory::Buffer(8), 8, 4, 1, BC3, 0, 0, 0);
    const Image partial = shortData.decompress(layout(1, 1));
    EXPECT_EQ(partial.getDataByteSize(), 128u);
}

TEST(BlockDecompression, RefusedFormats)
{
    qvImagesTests::ImageLogCapture logs;
    Image rgba(qvMemory::Buffer(4), 1, 1, 1, RGBA8, 0, 0, 0);
    EXPECT_EQ(rgba.decompress(layout(1, 1)).getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_TRUE(logs.has("Requesting a decompression over a format that is not compressed. Aborting.", "ImageBase"));
    // BC4 is compressed, so it passes the check that stopped RGBA8 and is refused later, for lack
    // of a decompressed target format.
    Image bc4(qvMemory::Buffer(8), 4, 4, 1, BC4, 0, 0, 0);
    const Image none = bc4.decompress(layout(1, 1));
    EXPECT_EQ(none.getFormat(), UNKNOWN_PIXEL_FORMAT);
    EXPECT_EQ(none.getMipCount(), 0u);
    EXPECT_TRUE(logs.has("Target format is not a decompressed format. Aborting.", "ImageBase"));
}
