/*
 * Checks the BMP codec in both directions. Encoder output is compared at fixed header offsets and
 * byte by byte in the pixel array, then fed back to the decoder. Files the encoder does not write,
 * such as top-down, bit-field or core-header ones, are put together by hand from a minimal header
 * and changed field by field. Bad input must give an image of unknown format, or an empty buffer
 * when encoding, along with a log message. The last test covers how the composite codec chooses
 * between BMP and DDS.
 */
#include "ConversionTestImages.h"
#include "FileBytes.h"
#include "ImageLogCapture.h"

#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/bmp/BmpDibHeader.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/dds/DdsEncoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    // Joins four bytes, lowest first, as BMP stores its numbers. The top byte is made unsigned
    // before the shift so that a value of 128 or more does not run into the sign bit of an int.
    // The caller must keep offset + 3 inside the file.
    unsigned int field(const std::vector<unsigned char>& file, size_t offset)
    {
        return file[offset] | (file[offset + 1] << 8) | (file[offset + 2] << 16) |
               (static_cast<unsigned int>(file[offset + 3]) << 24);
    }

    // Copies the encoded buffer into a vector, so that tests can edit single fields and decode the
    // result again.
    std::vector<unsigned char> encode(const Image& image)
    {
        const qvMemory::Buffer file = BmpEncoder::encode(ImageView(image));
        return std::vector<unsigned char>(file.begin(), file.end());
    }

    // The view is built directly on the vector's bytes, which is why the parameter is a non-const
    // reference and a temporary cannot be passed. The defaults of 1 ask for tightly packed pixels
    // and rows.
    Image decode(std::vector<unsigned char>& file, int alphaMode = 0, unsigned int row = 1, unsigned int pixel = 1)
    {
        AlignmentDescriptor layout{};
        layout.rowAlignment = row;
        layout.pixelAlignment = pixel;
        layout.alphaMode = alphaMode;
        return BmpEncoder::decode(qvMemory::BufferView<unsigned char>(file.data(), file.size()), layout);
    }

    // A bitmap with a 40-byte header and the given pixel array.
    std::vector<unsigned char> infoFile(int width, int height, unsigned int bits, unsigned int compression,
                                        const std::vector<unsigned int>& masks, const std::vector<unsigned char>& pixels)
    {
        // The 14-byte file header and the 40-byte info header make 54 bytes, with any masks right
        // behind. Fields not set below stay 0, including the image size at offset 34.
        std::vector<unsigned char> file(54 + 4 * masks.size(), 0);
        file[0] = 'B';
        file[1] = 'M';
        // The pixel array starts right after the masks, so three masks move it from 54 to 66. This
        // must be set before the pixels are appended, while the file size still equals that
        // offset.
        setField(file, 10, static_cast<unsigned int>(file.size()));
        setField(file, 14, 40);
        setField(file, 18, static_cast<unsigned int>(width));
        // A negative height marks a top-down file. The cast keeps its bit pattern, so -2 is stored
        // as 0xFFFFFFFE.
        setField(file, 22, static_cast<unsigned int>(height));
        file[26] = 1;
        file[28] = static_cast<unsigned char>(bits);
        setField(file, 30, compression);
        for (size_t i = 0; i < masks.size(); ++i)
            setField(file, 54 + 4 * i, masks[i]);
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
}

TEST(BmpCodec, TinyEncodesAreByteExact)
{
    const std::vector<unsigned char> rgb = encode(packedImage(RGB8, 1, 1, {10, 20, 30}));
    // The 54 header bytes are followed by 2 bytes of padding, which puts the pixels at 56. One
    // 3-byte pixel padded to a 4-byte row then gives 60.
    ASSERT_EQ(rgb.size(), 60u);
    EXPECT_EQ(rgb[0], 'B');
    EXPECT_EQ(rgb[1], 'M');
    EXPECT_EQ(field(rgb, 2), 60u);
    EXPECT_EQ(field(rgb, 10), 56u);
    EXPECT_EQ(field(rgb, 14), 40u);
    EXPECT_EQ(field(rgb, 18), 1u);
    EXPECT_EQ(field(rgb, 22), 1u);
    EXPECT_EQ(rgb[26], 1);
    EXPECT_EQ(rgb[28], 24);
    EXPECT_EQ(field(rgb, 30), 0u);
    EXPECT_EQ(field(rgb, 34), 4u);
    EXPECT_EQ(std::vector<unsigned char>(rgb.begin() + 56, rgb.end()), (std::vector<unsigned char>{30, 20, 10, 0}));

    const std::vector<unsigned char> rgba = encode(packedImage(RGBA8, 1, 1, {10, 20, 30, 40}));
    // An image with alpha gets the 108-byte header, which has room for four channel masks. 14 +
    // 108 = 122 is padded to 124, and one 4-byte pixel makes 128.
    ASSERT_EQ(rgba.size(), 128u);
    EXPECT_EQ(field(rgba, 10), 124u);
    EXPECT_EQ(field(rgba, 14), 108u);
    EXPECT_EQ(field(rgba, 30), 3u);
    EXPECT_EQ(field(rgba, 34), 4u);
    // The masks describe a little-endian 32-bit pixel, so red in bits 16 to 23 is the third byte.
    // That agrees with the stored order 30, 20, 10, 40 checked below.
    EXPECT_EQ(field(rgba, 54), 0x00FF0000u);
    EXPECT_EQ(field(rgba, 58), 0x0000FF00u);
    EXPECT_EQ(field(rgba, 62), 0x000000FFu);
    EXPECT_EQ(field(rgba, 66), 0xFF000000u);
    EXPECT_EQ(field(rgba, 70), 0x73524742u);
    EXPECT_EQ(rgba[122], 0);
    EXPECT_EQ(rgba[123], 0);
    EXPECT_EQ(std::vector<unsigned char>(rgba.begin() + 124, rgba.end()), (std::vector<unsigned char>{30, 20, 10, 40}));

    ImageLogCapture logs;
    const std::vector<unsigned char> floats = encode(packedImage(RGBA32F, 1, 1, {1.0f, 0.5f, 2.0f, -1.0f}));
    ASSERT_EQ(floats.size(), 128u);
    EXPECT_EQ(field(floats, 14), 40u);
    EXPECT_EQ(floats[28], 32);
    EXPECT_EQ(field(floats, 30), 0u);
    // The float image has a 40-byte header yet its pixels also start at 124, so the bytes from 54
    // up to there must be zero filler.
    for (size_t i = 54; i < 124; ++i)
        EXPECT_EQ(floats[i], 0);
    // In stored order these are blue 2.0 clamped to 255, green 0.5 cut from 127.5 to 127, red 1.0
    // as 255 and alpha -1.0 clamped to 0.
    EXPECT_EQ(std::vector<unsigned char>(floats.begin() + 124, floats.end()),
              (std::vector<unsigned char>{255, 127, 255, 0}));
    EXPECT_TRUE(logs.has("Encoding a floating point image into BMP format, which will be converted to the [0-255] "
                         "range. Data might be lost, beware.",
                         "BmpEncoder"));
}

TEST(BmpCodec, RowsArePaddedAndStoredBottomUp)
{
    // 3 x 2 RGB8: 12-byte stored rows, the top row last.
    const std::vector<unsigned char> file =
        encode(packedImage(RGB8, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    ASSERT_EQ(file.size(), 56u + 24);
    const std::vector<unsigned char> expected = {13, 12, 11, 16, 15, 14, 19, 18, 17, 0, 0, 0,
                                                 3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 56, file.end()), expected);

    // A padded, pixel-aligned source is read with its own strides.
    Image padded(qvMemory::Buffer(16), 2, 1, 1, BGRA8, 8, 0, 0);
    // With a pixel stride of 8, the second pixel starts at byte 8. The file packs pixels 4 bytes
    // apart, so the two marked blue bytes end up at 124 and 128.
    padded.getDataPtr()[0] = 1;
    padded.getDataPtr()[8] = 2;
    const std::vector<unsigned char> paddedFile = encode(padded);
    EXPECT_EQ(paddedFile[124], 1);
    EXPECT_EQ(paddedFile[128], 2);
}

TEST(BmpCodec, RoundTripsFormatsAlignmentsAndAlphaModes)
{
    const Image rgb = packedImage(RGB8, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    const Image rgba = packedImage(RGBA8, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    std::vector<unsigned char> rgbFile = encode(rgb);
    std::vector<unsigned char> rgbaFile = encode(rgba);

    // Full byte equality also shows that the bottom-up storage and its row padding are undone by
    // the decoder.
    EXPECT_EQ(bytesOf(decode(rgbFile)), bytesOf(rgb));
    EXPECT_EQ(bytesOf(decode(rgbaFile)), bytesOf(rgba));
    const Image dropped = decode(rgbaFile, ALPHA_MODE_DROP);
    EXPECT_EQ(dropped.getFormat(), RGB8);
    EXPECT_EQ(bytesOf(dropped), (std::vector<unsigned char>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}));
    const Image added = decode(rgbFile, ALPHA_MODE_ADD);
    EXPECT_EQ(added.getFormat(), RGBA8);
    // The file has no alpha, so the added channel must be opaque. Pixel (2, 1) is the last one,
    // 17, 18, 19, and its red is 17.
    EXPECT_EQ(added.getPixel(2, 1, 0, 0).w, 255.0f);
    EXPECT_EQ(added.getPixel(2, 1, 0, 0).x, 17.0f);

    // Rows of 9 bytes are padded to 12 with zeros. The next decode aligns pixels instead, which
    // turns 3-byte pixels into 4-byte steps.
    const Image aligned = decode(rgbFile, ALPHA_MODE_KEEP, 4, 1);
    EXPECT_EQ(aligned.getRowByteSize(0), 12u);
    EXPECT_EQ(bytesOf(aligned), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}));
    const Image wide = decode(rgbFile, ALPHA_MODE_KEEP, 1, 4);
    EXPECT_EQ(wide.getPixelByteSize(), 4u);
    EXPECT_EQ(wide.getPixel(1, 0, 0, 0).x, 4.0f);

    // BGR sources come back in RGB order; YUV sources as RGB8.
    const Image bgr = packedImage(BGR8, 1, 1, {30, 20, 10});
    std::vector<unsigned char> bgrFile = encode(bgr);
    EXPECT_EQ(bytesOf(decode(bgrFile)), (std::vector<unsigned char>{10, 20, 30}));
    // Both chroma values sit at the neutral 128, so the pixel is grey, and the luma of 16 comes
    // through unscaled.
    const Image yuv = packedImage(YUV444, 1, 1, {16, 128, 128});
    std::vector<unsigned char> yuvFile = encode(yuv);
    EXPECT_EQ(bytesOf(decode(yuvFile)), (std::vector<unsigned char>{16, 16, 16}));
}

TEST(BmpCodec, TopDownAndSpans)
{
    // Negative height: rows stored top-down.
    std::vector<unsigned char> topDown = infoFile(1, -2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    // Each stored row is 3 colour bytes and 1 padding byte. The reported height is the positive 2,
    // and the rows keep their stored order.
    const Image out = decode(topDown);
    EXPECT_EQ(out.getHeight(0), 2u);
    EXPECT_EQ(bytesOf(out), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));

    // An image size of 0: the span runs to the end; the last row needs no padding.
    std::vector<unsigned char> unpadded = infoFile(1, 1, 24, 0, {}, {1, 2, 3});
    // The row stride would be 4 bytes but the file ends after 3. A length check that counts full
    // strides for the last row would refuse this file.
    EXPECT_EQ(bytesOf(decode(unpadded)), (std::vector<unsigned char>{3, 2, 1}));
    // 32-bit BI_RGB keeps its fourth byte as alpha.
    std::vector<unsigned char> bgra = infoFile(1, 1, 32, 0, {}, {1, 2, 3, 4});
    EXPECT_EQ(bytesOf(decode(bgra)), (std::vector<unsigned char>{3, 2, 1, 4}));
}

TEST(BmpCodec, UnusedFourthBytesDecodeOpaque)
{
    struct Case
    {
        std::vector<unsigned char> pixels;
        std::vector<unsigned char> expected;
    };
    // Two pixels, top-down so that the stored and the decoded order agree.
    const Case cases[] = {
        {{1, 2, 3, 0, 4, 5, 6, 0}, {3, 2, 1, 255, 6, 5, 4, 255}},
        // One non-zero fourth byte anywhere makes every fourth byte an alpha.
        {{1, 2, 3, 0, 4, 5, 6, 9}, {3, 2, 1, 0, 6, 5, 4, 9}},
        {{1, 2, 3, 7, 4, 5, 6, 0}, {3, 2, 1, 7, 6, 5, 4, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> file = infoFile(1, -2, 32, 0, {}, c.pixels);
        // Whether the fourth byte is alpha is settled for the whole image, not per pixel. That is
        // why a single 9 leaves the other pixel with alpha 0 rather than 255.
        EXPECT_EQ(bytesOf(decode(file)), c.expected);
    }
    // Alignment padding between pixels and rows is never taken for an alpha byte.
    std::vector<unsigned char> padded = infoFile(1, -2, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    // One pixel aligned to 8 bytes gives a row of 8, which row alignment raises to 16, so two rows
    // take 32 bytes. The zero padding must stay zero while the real fourth bytes become 255.
    std::vector<unsigned char> alignedRows(32, 0);
    const unsigned char first[] = {3, 2, 1, 255}, second[] = {6, 5, 4, 255};
    std::memcpy(alignedRows.data(), first, 4);
    std::memcpy(alignedRows.data() + 16, second, 4);
    EXPECT_EQ(bytesOf(decode(padded, 0, 16, 8)), alignedRows);
    // A bit-field file keeps the zero alpha its mask describes.
    std::vector<unsigned char> fields = encode(packedImage(RGBA8, 1, 1, {1, 2, 3, 0}));
    EXPECT_EQ(bytesOf(decode(fields)), (std::vector<unsigned char>{1, 2, 3, 0}));
}

TEST(BmpCodec, BitFields)
{
    // BI_BITFIELDS after a 40-byte header: the three masks that follow it are read; alpha is opaque.
    std::vector<unsigned char> three = infoFile(1, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {10, 20, 30, 40});
    const Image a = decode(three);
    // Red is masked from the lowest byte, so the stored order is already RGB. The fourth byte, 40,
    // is covered by no mask and is ignored.
    EXPECT_EQ(bytesOf(a), (std::vector<unsigned char>{10, 20, 30, 255}));
    // BI_ALPHABITFIELDS: four masks; 10-bit channels scaled to bytes.
    std::vector<unsigned char> four =
        infoFile(1, 1, 32, 6, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, {0xFF, 0x03, 0x00, 0xC0});
    // The bytes form the pixel value 0xC00003FF. Its low ten bits are 1023, the full blue range,
    // and scale to 255. The two alpha bits are 3 of 3 and also give 255, while red and green are
    // 0.
    EXPECT_EQ(bytesOf(decode(four)), (std::vector<unsigned char>{0, 0, 255, 255}));
    // A zero colour mask gives 0.
    std::vector<unsigned char> zero = infoFile(1, 1, 32, 3, {0, 0x0000FF00, 0x00FF0000}, {10, 20, 30, 40});
    EXPECT_EQ(bytesOf(decode(zero, ALPHA_MODE_DROP)), (std::vector<unsigned char>{0, 20, 30}));

    // A version 4 file's own masks.
    std::vector<unsigned char> v4 = encode(packedImage(RGBA8, 1, 1, {1, 2, 3, 4}));
    // Offset 66 holds the alpha mask of the 108-byte header. Once it is 0 the file has no alpha,
    // so the stored 4 gives way to 255.
    setField(v4, 66, 0);
    EXPECT_EQ(bytesOf(decode(v4)), (std::vector<unsigned char>{1, 2, 3, 255}));
}

TEST(BmpCodec, Refusals)
{
    ImageLogCapture logs;
    struct Case
    {
        std::vector<unsigned char> file;
        const char* message;
        const char* source;
    };
    std::vector<unsigned char> base = infoFile(1, 1, 24, 0, {}, {1, 2, 3, 0});
    // Works on a copy of the valid base file, so each case differs from it in one field and the
    // cases do not affect each other.
    auto withField = [&](size_t offset, unsigned int value) {
        std::vector<unsigned char> file = base;
        setField(file, offset, value);
        return file;
    };
    // A width of 0x80000000 is negative as a signed number and counts as no pixels. The same
    // height is reported as too little data instead, since negative heights are legal. A width of
    // 3 needs 9 bytes where 4 exist, and a 124-byte header does not fit in the 44 bytes after the
    // file header.
    std::vector<Case> cases = {
        {std::vector<unsigned char>(base.begin(), base.begin() + 13), "Provided data cannot be decoded by this encoder. Aborting.", "BmpEncoder"},
        {withField(0, 0x00004D42 ^ 0x0100), "Provided data cannot be decoded by this encoder. Aborting.", "BmpEncoder"},
        {withField(14, 52), "Foud a DIB header of unknown version. Aborting.", "BmpDibHeader"},
        {withField(14, 56), "Foud a DIB header of unknown version. Aborting.", "BmpDibHeader"},
        {withField(14, 64), "Foud a DIB core header of version OS/2 V2, which is not supported. Aborting.", "BmpDibHeader"},
        {withField(30, 1), "Found a compression type not supported. Aborting.", "BmpEncoder"},
        {withField(30, 2), "Found a compression type not supported. Aborting.", "BmpEncoder"},
        {infoFile(1, 1, 8, 0, {}, {1, 2, 3, 4}), "Found a bit depth not supported. Aborting.", "BmpEncoder"},
        {infoFile(1, 1, 16, 3, {0xF800, 0x7E0, 0x1F}, {1, 2, 3, 4}), "Found a bit depth not supported. Aborting.", "BmpEncoder"},
        {withField(18, 0x80000000), "Found an image without pixels. Aborting.", "BmpEncoder"},
        {withField(22, 0x80000000), "Provided data is shorter than its pixel rows. Aborting.", "BmpEncoder"},
        {withField(18, 3), "Provided data is shorter than its pixel rows. Aborting.", "BmpEncoder"},
        {withField(14, 124), "Foud a DIB header longer than the data. Aborting.", "BmpDibHeader"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const size_t before = logs.count();
        EXPECT_EQ(decode(cases[i].file).getFormat(), UNKNOWN_PIXEL_FORMAT);
        // Exactly one new entry is required. The assertion ends the test on a mismatch, before
        // back() can read an older entry or an empty list.
        ASSERT_EQ(logs.count(), before + 1);
        EXPECT_EQ(logs.logger().entries.back().message, cases[i].message);
        EXPECT_EQ(logs.logger().entries.back().source, cases[i].source);
    }

    EXPECT_TRUE(BmpEncoder::encode(ImageView()).empty());
    EXPECT_TRUE(logs.has("Cannot encode an image with nullptr data. Aborting.", "BmpEncoder"));
    // The image has data of the right size for one block, so the refusal comes from its format and
    // not from missing bytes.
    Image bc1(qvMemory::Buffer(8), 4, 4, 1, BC1, 0, 0, 0);
    EXPECT_TRUE(BmpEncoder::encode(ImageView(bc1)).empty());
    EXPECT_TRUE(logs.has("Provided a format for compression that is not supported. Cannot proceed.", "BmpStandardCompressor"));

    BmpDibHeader core;
    core.version = CORE;
    // 124 bytes hold the longest DIB header, so write() fails because of the core version and not
    // for lack of room.
    unsigned char bytes[124] = {};
    EXPECT_FALSE(core.write(qvMemory::BufferView<unsigned char>(bytes, sizeof(bytes))));
    EXPECT_TRUE(logs.has("Requesting encoding of DIB header for a format that is not supported yet. Aborting.", "BmpDibHeader"));
}

TEST(BmpCodec, CoreHeaderAndCompositeOrder)
{
    // A 12-byte core header: unsigned 16-bit sizes, always bottom-up.
    std::vector<unsigned char> core(26, 0);
    // The sizes here are 16 bits wide: width at 18, height at 20, planes at 22 and bit depth at
    // 24. Setting the low bytes is enough, and the pixels follow at 14 + 12 = 26.
    core[0] = 'B';
    core[1] = 'M';
    setField(core, 10, 26);
    setField(core, 14, 12);
    core[18] = 1;
    core[20] = 2;
    core[22] = 1;
    core[24] = 24;
    core.insert(core.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    // The row stored last, 4, 5, 6, is the top row and comes out first, in RGB order.
    EXPECT_EQ(bytesOf(decode(core)), (std::vector<unsigned char>{6, 5, 4, 3, 2, 1}));

    // "BM" goes to the BMP codec even when the bytes would also be a DDS file: its failure is the result.
    ImageLogCapture logs;
    const qvMemory::Buffer dds = DdsEncoder::encode(ImageView(packedImage(RGBA8, 1, 1, {1, 2, 3, 4})));
    std::vector<unsigned char> both(dds.begin(), dds.end());
    both[0] = 'B';
    both[1] = 'M';
    AlignmentDescriptor layout{1, 1, 0, false, false};
    const qvMemory::BufferView<unsigned char> view(both.data(), both.size());
    // canDecode() accepts the bytes although the decode that follows fails, so a true result is no
    // promise of an image.
    EXPECT_TRUE(CompositeEncoder::canDecode(view));
    EXPECT_EQ(CompositeEncoder::decode(view, layout).getFormat(), UNKNOWN_PIXEL_FORMAT);
    ASSERT_GE(logs.count(), 1u);
    // A last entry from the DDS codec would mean that the composite had gone on to try it after
    // the BMP failure.
    EXPECT_NE(logs.logger().entries.back().source, "DdsEncoder");

    std::vector<unsigned char> bmp = encode(packedImage(RGB8, 1, 1, {7, 8, 9}));
    EXPECT_EQ(bytesOf(CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bmp.data(), bmp.size()), layout)),
              (std::vector<unsigned char>{7, 8, 9}));
}
