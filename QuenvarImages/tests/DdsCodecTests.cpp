/*
 * Checks the DDS codec in both directions and the composite codec that chooses a decoder for a
 * file. Encoded files are examined field by field at fixed byte offsets, then decoded again under
 * a chosen alignment, alpha mode and channel order and compared with the source image. Files the
 * encoder would not produce, such as odd bit masks or damaged headers, are put together by hand or
 * by overwriting fields of a good file. Refusals show as an empty buffer when encoding and as an
 * image of unknown format when decoding, and the captured log is checked beside them.
 */
#include "ConversionTestImages.h"
#include "FileBytes.h"
#include "ImageLogCapture.h"

#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/dds/DdsEncoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    // Reads four bytes as a little-endian number, whatever the byte order of the processor. The
    // top byte is made unsigned before the shift, because a value of 0x80 or more would otherwise
    // move into the sign bit of an int.
    unsigned int field(const qvMemory::Buffer& file, size_t offset)
    {
        return file[offset] | (file[offset + 1] << 8) | (file[offset + 2] << 16) |
               (static_cast<unsigned int>(file[offset + 3]) << 24);
    }

    // A view does not own its bytes, so the file has to live as long as the view is used.
    qvMemory::BufferView<unsigned char> fileView(const qvMemory::Buffer& file)
    {
        return qvMemory::BufferView<unsigned char>(file.getData(), file.getSize());
    }

    // Takes a non-const reference, so a temporary vector cannot be passed and leave the view
    // dangling.
    qvMemory::BufferView<unsigned char> fileView(std::vector<unsigned char>& file)
    {
        return qvMemory::BufferView<unsigned char>(file.data(), file.size());
    }

    AlignmentDescriptor decodeLayout(unsigned int row, unsigned int pixel, int alphaMode, bool rgbOrder)
    {
        // The braces zero the fields that are not set below, so a decode does not depend on
        // leftover memory.
        AlignmentDescriptor layout{};
        layout.rowAlignment = row;
        layout.pixelAlignment = pixel;
        layout.alphaMode = alphaMode;
        layout.rgbOrder = rgbOrder;
        return layout;
    }

    // A header-only uncompressed file with the given pixel format, followed by the pixel bytes.
    std::vector<unsigned char> maskedFile(unsigned int width, unsigned int height, unsigned int pixelFlags,
                                          unsigned int bitCount, const unsigned int masks[4],
                                          const std::vector<unsigned char>& pixels)
    {
        // 4 bytes of signature and a header of 124 bytes; the pixels follow at byte 128.
        std::vector<unsigned char> file(128, 0);
        std::memcpy(file.data(), "DDS ", 4);
        setField(file, 4, 124);
        setField(file, 8, 0x100F);
        setField(file, 12, height);
        setField(file, 16, width);
        // Bytes per row without padding: two pixels of 24 bits give 2 * 24 / 8 = 6.
        setField(file, 20, width * bitCount / 8);
        setField(file, 76, 32);
        setField(file, 80, pixelFlags);
        setField(file, 88, bitCount);
        // Red, green, blue and alpha masks lie one after the other in bytes 92 to 107.
        for (int i = 0; i < 4; ++i)
            setField(file, 92 + 4 * i, masks[i]);
        setField(file, 108, 0x1000);
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }

    // Compares pixel content and not memory layout: the two images may differ in row, slice and
    // pixel strides, and padding is left out. The fatal assertions return from this helper only,
    // so the calling test goes on after a mismatch.
    void expectSameImage(const ImageBase& a, const ImageBase& b)
    {
        ASSERT_EQ(a.getFormat(), b.getFormat());
        // The sizes are checked before the loops because both images are indexed with the counts
        // of the first one.
        ASSERT_EQ(a.getDescriptors().getSize(), b.getDescriptors().getSize());
        EXPECT_EQ(a.getCubeMap(), b.getCubeMap());
        for (size_t e = 0; e < a.getDescriptors().getSize(); ++e)
        {
            const ImageDescriptor& da = a.getDescriptors()[e];
            const ImageDescriptor& db = b.getDescriptors()[e];
            ASSERT_EQ(da.mips.getSize(), db.mips.getSize());
            for (size_t j = 0; j < da.mips.getSize(); ++j)
            {
                const MipDescriptor& ma = da.mips[j];
                const MipDescriptor& mb = db.mips[j];
                ASSERT_EQ(ma.width, mb.width);
                ASSERT_EQ(ma.height, mb.height);
                ASSERT_EQ(ma.depth, mb.depth);
                // Relies on the block-compressed formats standing at the end of the enumeration,
                // from BC1 on. A plain format added behind them would be compared as blocks.
                const bool blocks = a.getFormat() >= BC1;
                // A started block counts as a full one: a height of 5 gives (5 + 3) / 4 = 2 block
                // rows, and a level 1 pixel high still has one.
                const unsigned int rows = blocks ? (ma.height + 3) / 4 : ma.height;
                const unsigned int rowBytes = blocks ? (ma.width + 3) / 4 * a.getPixelByteSize()
                                                     : ma.width * PixelFormatUtils::getFormatByteSize(a.getFormat());
                for (unsigned int z = 0; z < ma.depth; ++z)
                    for (unsigned int y = 0; y < rows; ++y)
                    {
                        // The address is built from the level's offset plus slice and row strides,
                        // taken from each image's own descriptors.
                        const unsigned char* ra = a.getDataPtr() + da.mipOffsets[j] + z * ma.sliceByteSize + y * ma.rowByteSize;
                        const unsigned char* rb = b.getDataPtr() + db.mipOffsets[j] + z * mb.sliceByteSize + y * mb.rowByteSize;
                        const unsigned int pa = a.getPixelByteSize(), pb = b.getPixelByteSize();
                        // For plain formats this is the pixel without its padding, while pa and pb
                        // are the steps to the next pixel. For blocks the unit and the step are
                        // the same.
                        const unsigned int unit = blocks ? pa : PixelFormatUtils::getFormatByteSize(a.getFormat());
                        for (unsigned int x = 0; x < rowBytes / unit; ++x)
                            ASSERT_EQ(0, std::memcmp(ra + x * pa, rb + x * pb, unit))
                                << "element " << e << " level " << j << " slice " << z << " row " << y << " unit " << x;
                    }
            }
        }
    }
}

// Pins the bytes of the header, so that a change in the encoder shows even when its own decoder
// would accept the result. Files are 128 bytes plus pixels, or 148 where the extended header of 20
// bytes is added.
TEST(DdsCodec, TinyEncodesAreByteExact)
{
    Image bc1(qvMemory::Buffer{1, 2, 3, 4, 5, 6, 7, 8}, 4, 4, 1, BC1, 0, 0, 0);
    const qvMemory::Buffer file = DdsEncoder::encode(ImageView(bc1));
    ASSERT_EQ(file.getSize(), 136u);
    EXPECT_EQ(0, std::memcmp(file.getData(), "DDS ", 4));
    EXPECT_EQ(field(file, 4), 124u);
    // Compressed images set the flag for a total size, 0x80000, and store 8 bytes for the single
    // block at offset 20. Uncompressed ones, such as the RGBA8 file below, set 0x8 instead and
    // store the row length, 2 * 4 = 8.
    EXPECT_EQ(field(file, 8), 0x81007u);
    EXPECT_EQ(field(file, 12), 4u);
    EXPECT_EQ(field(file, 16), 4u);
    EXPECT_EQ(field(file, 20), 8u);
    EXPECT_EQ(field(file, 24), 1u);
    EXPECT_EQ(field(file, 28), 1u);
    EXPECT_EQ(field(file, 76), 32u);
    EXPECT_EQ(field(file, 80), 4u);
    EXPECT_EQ(0, std::memcmp(file.getData() + 84, "DXT1", 4));
    EXPECT_EQ(field(file, 108), 0x1000u);
    EXPECT_EQ(field(file, 112), 0u);
    // The reserved words between the mip count and the pixel format stay zero.
    for (size_t i = 32; i < 76; ++i)
        EXPECT_EQ(file[i], 0);
    EXPECT_EQ(0, std::memcmp(file.getData() + 128, bc1.getDataPtr(), 8));

    Image rgba(qvMemory::Buffer(16), 2, 2, 1, RGBA8, 0, 0, 0);
    const qvMemory::Buffer rgbaFile = DdsEncoder::encode(ImageView(rgba));
    ASSERT_EQ(rgbaFile.getSize(), 144u);
    EXPECT_EQ(field(rgbaFile, 8), 0x100Fu);
    EXPECT_EQ(field(rgbaFile, 20), 8u);
    // 0x40 marks colour masks and 0x1 an alpha channel. Red has the lowest byte as its mask and
    // alpha the highest, which matches R, G, B, A in memory on a little-endian read.
    EXPECT_EQ(field(rgbaFile, 80), 0x41u);
    EXPECT_EQ(field(rgbaFile, 88), 32u);
    EXPECT_EQ(field(rgbaFile, 92), 0xFFu);
    EXPECT_EQ(field(rgbaFile, 104), 0xFF000000u);

    Image floats(qvMemory::Buffer(16), 1, 1, 1, RGBA32F, 0, 0, 0);
    const qvMemory::Buffer floatFile = DdsEncoder::encode(ImageView(floats));
    // 128 + 20 + 16 bytes. The extended header starts at byte 128 with the format number, followed
    // by the dimension at 132 and the element count at 140.
    ASSERT_EQ(floatFile.getSize(), 164u);
    EXPECT_EQ(0, std::memcmp(floatFile.getData() + 84, "DX10", 4));
    EXPECT_EQ(field(floatFile, 128), 2u);
    EXPECT_EQ(field(floatFile, 132), 3u);
    EXPECT_EQ(field(floatFile, 140), 1u);

    Image cube = patternedImage(2, 2, 1, 6, 1, RGBA8);
    cube.setCubeMap(true);
    const qvMemory::Buffer cubeFile = DdsEncoder::encode(ImageView(cube));
    // Six faces of 2 * 2 * 4 = 16 bytes. A cube of plain RGBA8 needs no extended header, since the
    // older one can describe it.
    ASSERT_EQ(cubeFile.getSize(), 128u + 6 * 16);
    EXPECT_EQ(field(cubeFile, 108), 0x1008u);
    // 0x200 for the cube itself plus 0xFC00 for its six faces.
    EXPECT_EQ(field(cubeFile, 112), 0xFE00u);
    EXPECT_EQ(field(cubeFile, 24), 1u);
    EXPECT_EQ(field(cubeFile, 80), 0x41u);

    const Image array = patternedImage(4, 4, 1, 2, 1, BC1);
    const qvMemory::Buffer arrayFile = DdsEncoder::encode(ImageView(array));
    // The same BC1 format as the first file, but with two elements, which the older header has no
    // field for. So the extended header appears, followed by two blocks of 8 bytes.
    ASSERT_EQ(arrayFile.getSize(), 148u + 16);
    EXPECT_EQ(0, std::memcmp(arrayFile.getData() + 84, "DX10", 4));
    EXPECT_EQ(field(arrayFile, 128), 71u);
    EXPECT_EQ(field(arrayFile, 140), 2u);

    // BC4 and BC5 always carry the extended header, so that they can be read back.
    const Image bc5 = patternedImage(4, 4, 1, 1, 1, BC5);
    const qvMemory::Buffer bc5File = DdsEncoder::encode(ImageView(bc5));
    ASSERT_EQ(bc5File.getSize(), 148u + 16);
    EXPECT_EQ(field(bc5File, 128), 83u);
}

// An empty view, a format the encoder does not write and a short buffer each give an empty file
// and one message.
TEST(DdsCodec, EncodeRefusals)
{
    ImageLogCapture logs;
    EXPECT_TRUE(DdsEncoder::encode(ImageView()).empty());
    EXPECT_TRUE(logs.has("Trying to encode an empty image, aborting.", "DdsEncoder"));
    Image yuv411(qvMemory::Buffer(6), 4, 1, 1, YUV411, 0, 0, 0);
    EXPECT_TRUE(DdsEncoder::encode(ImageView(yuv411)).empty());
    // A description larger than the bytes.
    Image lying(qvMemory::Buffer(4), 4, 4, 1, RGBA8, 0, 0, 0);
    EXPECT_TRUE(DdsEncoder::encode(ImageView(lying)).empty());
    EXPECT_EQ(logs.count(), 3u);
}

TEST(DdsCodec, RoundTripsEveryFormat)
{
    const PIXEL_FORMAT formats[] = {RGB8, RGBA8, BGR8, BGRA8, RGBA16F, RGB32F, RGBA32F, BC1, BC2, BC3, BC4, BC5};
    struct Shape
    {
        unsigned int width, height, depth, elements, levels;
        bool cube;
    };
    // In turn: a full chain down to 1 x 1, sizes that are not multiples of a block, an array with
    // mips, a cube, and a volume with mips.
    const Shape shapes[] = {
        {8, 8, 1, 1, 4, false}, {6, 5, 1, 1, 3, false}, {4, 4, 1, 3, 2, false},
        {4, 4, 1, 6, 1, true},  {4, 2, 3, 1, 2, false},
    };
    for (PIXEL_FORMAT format : formats)
        for (const Shape& shape : shapes)
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " shape " << shape.width << "x" << shape.height
                                            << "x" << shape.depth << " elements " << shape.elements);
            Image image = patternedImage(shape.width, shape.height, shape.depth, shape.elements, shape.levels, format);
            image.setCubeMap(shape.cube);
            const qvMemory::Buffer file = DdsEncoder::encode(ImageView(image));
            ASSERT_FALSE(file.empty());
            const Image back = DdsEncoder::decode(fileView(file), decodeLayout(1, 1, ALPHA_MODE_KEEP, false));
            // The extended header that arrays need has no format of three bytes per pixel, so
            // these images come back with an alpha channel. Cubes stay within the older header and
            // keep their format.
            const bool widened = shape.elements > 1 && !shape.cube && (format == RGB8 || format == BGR8);
            if (widened)
            {
                EXPECT_EQ(back.getFormat(), PixelFormatUtils::getEquivalentAlphaFormat(format));
                // Reads the last pixel of the 2 x 2 level of the third element, at the far end of
                // the data. The added alpha is on the byte scale, hence 255 and not 1.
                EXPECT_EQ(back.getPixel(1, 1, 2, 1).w, 255.0f);
                // The formats differ here, so the exact comparison below could not succeed.
                continue;
            }
            expectSameImage(back, image);

            // Aligned and reordered decodes keep the pixel values.
            if (format == BGRA8 || format == RGB8 || format == BC3)
            {
                const Image aligned = DdsEncoder::decode(fileView(file), decodeLayout(256, 4, ALPHA_MODE_KEEP, true));
                EXPECT_EQ(aligned.getRowByteSize(0) % 256, 0u);
                // The pixels of BC3 lie inside blocks, so its rows alone are checked for
                // alignment.
                if (format != BC3)
                {
                    const qvMaths::Vector a = aligned.getPixel(1, 1, 0, 0);
                    const qvMaths::Vector b = image.getPixel(1, 1, 0, 0);
                    // getPixel gives channels in stored order. For BGRA8 red is therefore z in the
                    // source and x after decoding to RGB order, while green stays in y.
                    EXPECT_EQ(a.x, format == BGRA8 ? b.z : b.x);
                    EXPECT_EQ(a.y, b.y);
                }
            }
        }
}

// Adds an alpha channel while decoding, encodes that result, and drops the channel again. The
// bytes must end up equal to the RGB8 source.
TEST(DdsCodec, RoundTripWithAlphaModes)
{
    const Image rgb = packedImage(RGB8, 2, 1, {10, 20, 30, 40, 50, 60});
    const qvMemory::Buffer file = DdsEncoder::encode(ImageView(rgb));
    const Image added = DdsEncoder::decode(fileView(file), decodeLayout(1, 1, ALPHA_MODE_ADD, false));
    EXPECT_EQ(added.getFormat(), RGBA8);
    EXPECT_EQ(bytesOf(added), (std::vector<unsigned char>{10, 20, 30, 255, 40, 50, 60, 255}));
    const qvMemory::Buffer addedFile = DdsEncoder::encode(ImageView(added));
    const Image dropped = DdsEncoder::decode(fileView(addedFile), decodeLayout(1, 1, ALPHA_MODE_DROP, false));
    EXPECT_EQ(dropped.getFormat(), RGB8);
    EXPECT_EQ(bytesOf(dropped), bytesOf(rgb));

    // For floats an opaque alpha is 1.0 instead of 255, and the -1.0 shows that colours outside 0
    // to 1 pass through unchanged.
    const Image floats = packedImage(RGB32F, 1, 1, {0.5f, 2.0f, -1.0f});
    const qvMemory::Buffer floatFile = DdsEncoder::encode(ImageView(floats));
    const Image withAlpha = DdsEncoder::decode(fileView(floatFile), decodeLayout(1, 1, ALPHA_MODE_ADD, false));
    EXPECT_EQ(withAlpha.getFormat(), RGBA32F);
    const qvMaths::Vector v = withAlpha.getPixel(0, 0, 0, 0);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.z, -1.0f);
    EXPECT_EQ(v.w, 1.0f);
}

TEST(DdsCodec, Dxt5ChainAtRowAlignment256)
{
    const Image chain = patternedImage(8, 8, 1, 1, 3, BC3);
    const qvMemory::Buffer file = DdsEncoder::encode(ImageView(chain));
    // Levels of 8, 4 and 2 pixels hold 4, 1 and 1 blocks of 16 bytes.
    ASSERT_EQ(file.getSize(), 128u + 64 + 16 + 16);
    const Image out = DdsEncoder::decode(fileView(file), decodeLayout(256, 1, ALPHA_MODE_ADD, true));
    ASSERT_EQ(out.getMipCount(), 3u);
    // Rows of blocks per level, not rows of pixels. The 2 x 2 level counts one, where a plain 2 /
    // 4 would give none.
    const unsigned int rows[3] = {2, 1, 1};
    for (unsigned int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(out.getRowByteSize(j), 256u);
        EXPECT_EQ(out.getSliceByteSize(j), 256u * rows[j]);
    }
    // The 2 x 2 level's block is copied, not left zero.
    const unsigned char* last = out.getDataPtr() + out.getDescriptors()[0].mipOffsets[2];
    // In the packed source the third level starts after 64 + 16 = 80 bytes.
    EXPECT_EQ(0, std::memcmp(last, chain.getDataPtr() + 80, 16));
    // 2 + 1 + 1 block rows of 256 bytes each. Asking for added alpha changes nothing in the size
    // of BC3.
    EXPECT_EQ(out.getDataByteSize(), 256u * 4);
}

TEST(DdsCodec, MaskedDecodes)
{
    // 24-bit BGR with rgbOrder and alpha mode 2: R, G, B, 255.
    const unsigned int bgrMasks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    std::vector<unsigned char> bgr = maskedFile(1, 1, 0x40, 24, bgrMasks, {30, 20, 10});
    const Image rgba = DdsEncoder::decode(fileView(bgr), decodeLayout(1, 1, ALPHA_MODE_ADD, true));
    EXPECT_EQ(rgba.getFormat(), RGBA8);
    EXPECT_EQ(bytesOf(rgba), (std::vector<unsigned char>{10, 20, 30, 255}));

    // 24-bit RGB, pixel alignment 4: 4-byte pixels whose fourth byte is 0.
    const unsigned int rgbMasks[4] = {0xFF, 0xFF00, 0xFF0000, 0};
    std::vector<unsigned char> rgb = maskedFile(2, 1, 0x40, 24, rgbMasks, {1, 2, 3, 4, 5, 6});
    const Image padded = DdsEncoder::decode(fileView(rgb), decodeLayout(1, 4, ALPHA_MODE_KEEP, false));
    EXPECT_EQ(padded.getFormat(), RGB8);
    EXPECT_EQ(padded.getPixelByteSize(), 4u);
    EXPECT_EQ(bytesOf(padded), (std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6, 0}));

    // 5:6:5 through the masked path.
    const unsigned int masks565[4] = {0xF800, 0x7E0, 0x1F, 0};
    // The two pixels are read as 0xF800 and 0x0400. The first has red full, 31 of 31, giving 255.
    // The second has green 32 of 63, and 32 * 255 / 63 = 129.5 is cut to 129, so channels are
    // scaled with truncation and not rounded.
    std::vector<unsigned char> file565 = maskedFile(2, 1, 0x40, 16, masks565, {0x00, 0xF8, 0x00, 0x04});
    const Image out565 = DdsEncoder::decode(fileView(file565), decodeLayout(1, 1, ALPHA_MODE_KEEP, false));
    EXPECT_EQ(out565.getFormat(), RGB8);
    EXPECT_EQ(bytesOf(out565), (std::vector<unsigned char>{255, 0, 0, 0, 129, 0}));

    // An alpha bit without an alpha mask, and a zero colour mask: 255 and 0, no division by zero.
    const unsigned int noAlpha[4] = {0xF800, 0, 0x1F, 0};
    std::vector<unsigned char> fileNoAlpha = maskedFile(1, 1, 0x41, 16, noAlpha, {0xFF, 0xFF});
    const Image outNoAlpha = DdsEncoder::decode(fileView(fileNoAlpha), decodeLayout(1, 1, ALPHA_MODE_KEEP, false));
    EXPECT_EQ(outNoAlpha.getFormat(), RGBA8);
    EXPECT_EQ(bytesOf(outNoAlpha), (std::vector<unsigned char>{255, 0, 255, 255}));

    // Full 32-bit masks do not overflow.
    const unsigned int wide[4] = {0xFFFFFFFF, 0, 0, 0};
    std::vector<unsigned char> fileWide = maskedFile(1, 1, 0x40, 32, wide, {0xFF, 0xFF, 0xFF, 0xFF});
    // The channel value is 0xFFFFFFFF here, and multiplying it by 255 does not fit into 32 bits.
    EXPECT_EQ(bytesOf(DdsEncoder::decode(fileView(fileWide), decodeLayout(1, 1, 0, false)))[0], 255);
}

TEST(DdsCodec, DamagedFilesAreRefused)
{
    ImageLogCapture logs;
    // One byte short of signature plus header. The signature is right, so the length alone has to
    // lead to the refusal.
    std::vector<unsigned char> shortFile(127, 0);
    std::memcpy(shortFile.data(), "DDS ", 4);
    EXPECT_FALSE(DdsEncoder::canDecode(fileView(shortFile)));

    // Two elements force the extended header, without which offset 140 would be pixel data and not
    // the array size.
    const Image chain = patternedImage(8, 8, 1, 2, 4, RGBA8);
    const qvMemory::Buffer file = DdsEncoder::encode(ImageView(chain));
    std::vector<unsigned char> bytes(file.begin(), file.end());
    // Damages a fresh copy on each call, so the errors do not add up and each refusal has a single
    // cause.
    auto decodeWith = [&](size_t offset, unsigned int value) {
        std::vector<unsigned char> damaged = bytes;
        setField(damaged, offset, value);
        return DdsEncoder::decode(fileView(damaged), decodeLayout(1, 1, 0, false)).getFormat();
    };
    // A width this large overflows 32 bits once multiplied by 4 bytes per pixel, so a wrapped size
    // could look small enough to fit the file.
    EXPECT_EQ(decodeWith(16, 0x7FFFFFFF), UNKNOWN_PIXEL_FORMAT); // width
    EXPECT_EQ(decodeWith(12, 0), UNKNOWN_PIXEL_FORMAT);          // height
    EXPECT_EQ(decodeWith(28, 1000), UNKNOWN_PIXEL_FORMAT);       // mip count
    EXPECT_EQ(decodeWith(140, 0xFFFFFFFF), UNKNOWN_PIXEL_FORMAT); // array size
    EXPECT_EQ(decodeWith(140, 0), UNKNOWN_PIXEL_FORMAT);
    // Adding even a small offset to this header size would wrap around to a position inside the
    // file.
    EXPECT_EQ(decodeWith(4, 0xFFFFFFF0), UNKNOWN_PIXEL_FORMAT); // header size
    // The headers are intact and one pixel byte is gone, so the refusal has to come from comparing
    // the described size with the real one.
    std::vector<unsigned char> truncated(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(DdsEncoder::decode(fileView(truncated), decodeLayout(1, 1, 0, false)).getFormat(), UNKNOWN_PIXEL_FORMAT);
    // Six damaged fields and the truncated file make seven refusals. The count is a lower bound,
    // so a refusal may log more than one message.
    EXPECT_GE(logs.count(), 7u);
    EXPECT_EQ(logs.logger().entries.back().source, "DdsEncoder");
}

TEST(CompositeEncoder, SendsEachFileToItsCodec)
{
    ImageLogCapture logs;
    const Image rgba = packedImage(RGBA8, 1, 1, {1, 2, 3, 4});
    const qvMemory::Buffer dds = DdsEncoder::encode(ImageView(rgba));
    EXPECT_TRUE(CompositeEncoder::canDecode(fileView(dds)));
    const Image back = CompositeEncoder::decode(fileView(dds), decodeLayout(1, 1, 0, false));
    EXPECT_EQ(bytesOf(back), (std::vector<unsigned char>{1, 2, 3, 4}));

    // Neither an empty view nor unknown bytes are taken by any codec, and nothing is logged.
    const qvMemory::BufferView<unsigned char> empty;
    EXPECT_FALSE(CompositeEncoder::canDecode(empty));
    EXPECT_EQ(CompositeEncoder::decode(empty, decodeLayout(1, 1, 0, false)).getFormat(), UNKNOWN_PIXEL_FORMAT);
    // 200 bytes are more than a DDS header needs, so the refusal rests on the content and not on
    // the length.
    std::vector<unsigned char> junk(200, 0x11);
    EXPECT_FALSE(CompositeEncoder::canDecode(fileView(junk)));
    // The capture has been active since the start of the test, so this covers the successful
    // decode as well.
    EXPECT_EQ(logs.count(), 0u);
}
