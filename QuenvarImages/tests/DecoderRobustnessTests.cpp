/*
 * Builds a table of small image files and feeds each to its decoder, first whole and then as the
 * cut and damaged copies that checkDecoderRobustness makes. Some files are encoded here from
 * pattern images, two are assembled byte by byte, and the rest are read from the fixture
 * directory. An entry pairs the bytes with the decoder to call and with whether that decoder
 * accepts them, so covering another file means adding a row.
 */
#include "ConversionTestImages.h"
#include "DecoderRobustness.h"
#include "FixtureFiles.h"

#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/dds/DdsEncoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    std::vector<unsigned char> bytesOfFile(const qvMemory::Buffer& file) { return std::vector<unsigned char>(file.begin(), file.end()); }

    Image chain(unsigned int width, unsigned int height, unsigned int elements, unsigned int levels, PIXEL_FORMAT format)
    {
        return patternedImage(width, height, 1, elements, levels, format);
    }

    // A 565 DDS file that only the masked path reads.
    std::vector<unsigned char> masked565()
    {
        // Four magic bytes and a 124-byte header make 128, and 2 x 2 pixels of two bytes take the
        // other 8. The pixels stay 0.
        std::vector<unsigned char> file(128 + 8, 0);
        std::memcpy(file.data(), "DDS ", 4);
        // Each pair is a byte offset and a 32-bit value, stored low byte first by the loop below:
        // {8, 0x100F} puts 0F 10 00 00 at bytes 8 to 11.
        const unsigned int fields[][2] = {{4, 124}, {8, 0x100F}, {12, 2}, {16, 2}, {20, 4}, {76, 32}, {80, 0x40},
                                          {88, 16}, {92, 0xF800}, {96, 0x7E0}, {100, 0x1F}, {108, 0x1000}};
        for (const auto& f : fields)
            for (int i = 0; i < 4; ++i)
                file[f[0] + i] = static_cast<unsigned char>(f[1] >> (8 * i));
        return file;
    }

    // A 32-bit BI_BITFIELDS bitmap with a 40-byte header, top-down.
    std::vector<unsigned char> bitFieldBmp()
    {
        // The pixels start at 66, after a 14-byte file header, the 40-byte header and three 4-byte
        // masks; 2 x 2 pixels of four bytes fill the last 16.
        std::vector<unsigned char> file(66 + 16, 0);
        file[0] = 'B';
        file[1] = 'M';
        // 0xFFFFFFFE is -2 as a signed height, which makes the rows top-down. The value at 26
        // covers two 16-bit fields: 1 plane in the low half, 32 bits per pixel in the high half.
        const unsigned int fields[][2] = {{10, 66}, {14, 40}, {18, 2}, {22, 0xFFFFFFFE}, {26, 1 | (32 << 16)},
                                          {30, 3}, {54, 0xFF0000}, {58, 0xFF00}, {62, 0xFF}};
        for (const auto& f : fields)
            for (int i = 0; i < 4; ++i)
                file[f[0] + i] = static_cast<unsigned char>(f[1] >> (8 * i));
        return file;
    }

    struct Fixture
    {
        std::string name;
        DecodeFunction decode;
        std::vector<unsigned char> file;
        // False for a file the decoder rightly refuses (ImageMagick's 16-bit bit-field bitmap).
        bool decodes = true;
    };

    std::vector<Fixture> fixtures()
    {
        // The six elements are the cube's faces. The flag has to be set before the image is viewed
        // and encoded, so this one needs a name where the others are temporaries.
        Image cube = chain(4, 4, 6, 2, BGRA8);
        cube.setCubeMap(true);
        std::vector<Fixture> table = {
            {"dds-bc1-chain", &DdsEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(chain(8, 8, 1, 4, BC1))))},
            {"dds-bc3-array", &DdsEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(chain(8, 4, 2, 2, BC3))))},
            {"dds-rgb8", &DdsEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(chain(3, 2, 1, 2, RGB8))))},
            {"dds-bgra8-cube", &DdsEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(cube)))},
            {"dds-rgba32f", &DdsEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(chain(2, 2, 1, 2, RGBA32F))))},
            {"dds-565", &DdsEncoder::decode, masked565()},
            {"bmp-rgb8", &BmpEncoder::decode, bytesOfFile(BmpEncoder::encode(ImageView(chain(3, 3, 1, 1, RGB8))))},
            {"bmp-rgba8", &BmpEncoder::decode, bytesOfFile(BmpEncoder::encode(ImageView(chain(2, 3, 1, 1, RGBA8))))},
            {"bmp-bitfields-top-down", &BmpEncoder::decode, bitFieldBmp()},
            {"composite-bmp", &CompositeEncoder::decode, bytesOfFile(BmpEncoder::encode(ImageView(chain(2, 2, 1, 1, BGR8))))},
            {"composite-dds", &CompositeEncoder::decode, bytesOfFile(DdsEncoder::encode(ImageView(chain(4, 4, 1, 3, BC2))))},
        };
        // The files ImageMagick wrote (fixtures/README.txt), through the composite.
        for (const std::string& name : imageMagickFixtures())
        {
            const std::string file = name + (name.compare(0, 3, "bmp") == 0 ? ".bmp" : ".dds");
            table.push_back({"imagemagick-" + file, &CompositeEncoder::decode, readImageFixture(file), name != "bmp5_rgb565_5x3"});
        }
        return table;
    }
}

TEST(DecoderRobustness, PrefixesAndMutationsOfEveryFixture)
{
    // The seed follows the place in the table, so a failure repeats on the next run, but inserting
    // a row shifts the seeds of the rows after it.
    unsigned int seed = 1;
    for (const Fixture& fixture : fixtures())
    {
        SCOPED_TRACE(fixture.name);
        // The fixture itself decodes (or is refused, as its entry says).
        std::vector<unsigned char> file = fixture.file;
        // readImageFixture returns an empty vector for an absent file, so a missing fixture stops
        // the test here.
        ASSERT_FALSE(file.empty());
        const AlignmentDescriptor layout{1, 1, 0, false, false};
        EXPECT_EQ(fixture.decode(qvMemory::BufferView<unsigned char>(file.data(), file.size()), layout).getFormat() !=
                      UNKNOWN_PIXEL_FORMAT,
                  fixture.decodes);
        checkDecoderRobustness(fixture.decode, fixture.file, seed++);
    }
}
