#include "FixtureFiles.h"
#include "ImageLogCapture.h"

#include <QuenvarImages/CompositeEncoder.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvImages;
using namespace qvImagesTests;

namespace
{
    struct FixtureCase
    {
        const char* file;
        const char* pixels;
        // The format the decoder stores; UNKNOWN_PIXEL_FORMAT when it refuses the file with `refusal`.
        PIXEL_FORMAT stored;
        const char* refusal;
        const char* refusalSource;
    };
}

// Each file ImageMagick wrote decodes, through the composite, to the pixels ImageMagick reports for it
// (`convert <file> -depth 8 rgba:<file>.rgba`), exactly; for DXT files these are ImageMagick's own decode of
// the same blocks, and the interpolated colours round alike, so no tolerance is needed.
TEST(FixtureDecode, ImageMagickFilesGiveImageMagicksPixels)
{
    const FixtureCase cases[] = {
        {"bmp3_rgb24_5x3.bmp", "bmp3_rgb24_5x3.rgba", RGBA8, nullptr, nullptr},
        {"bmp5_rgba32_5x3.bmp", "bmp5_rgba32_5x3.rgba", RGBA8, nullptr, nullptr},
        // 16-bit bit fields are not among the depths the BMP decoder reads.
        {"bmp5_rgb565_5x3.bmp", "bmp5_rgb565_5x3.rgba", UNKNOWN_PIXEL_FORMAT,
         "Found a bit depth not supported. Aborting.", "BmpEncoder"},
        {"dds_bgra8_5x3.dds", "dds_bgra8_5x3.rgba", RGBA8, nullptr, nullptr},
        {"dds_dxt1_5x3.dds", "dds_dxt1_5x3.rgba", BC1, nullptr, nullptr},
        {"dds_dxt5_5x3.dds", "dds_dxt5_5x3.rgba", BC3, nullptr, nullptr},
    };
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), imageMagickFixtures().size());

    for (const FixtureCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> file = readImageFixture(c.file);
        const std::vector<unsigned char> expected = readImageFixture(c.pixels);
        ASSERT_FALSE(file.empty()) << "fixture not found under " << QV_TEST_SOURCE_DIR;
        ASSERT_EQ(expected.size(), 5u * 3u * 4u);

        ImageLogCapture logs;
        const AlignmentDescriptor layout{1, 1, ALPHA_MODE_ADD, false, true};
        const qvMemory::BufferView<unsigned char> data(file.data(), file.size());
        ASSERT_TRUE(CompositeEncoder::canDecode(data));
        const Image decoded = CompositeEncoder::decode(data, layout);
        ASSERT_EQ(decoded.getFormat(), c.stored);
        if (c.stored == UNKNOWN_PIXEL_FORMAT)
        {
            EXPECT_TRUE(logs.has(c.refusal, c.refusalSource));
            continue;
        }
        EXPECT_EQ(logs.count(), 0u);

        const Image pixels = (c.stored == BC1 || c.stored == BC3)
                                 ? decoded.decompress(AlignmentDescriptor{1, 1, ALPHA_MODE_KEEP, false, false})
                                 : decoded;
        ASSERT_EQ(pixels.getFormat(), RGBA8);
        ASSERT_EQ(pixels.getWidth(0), 5u);
        ASSERT_EQ(pixels.getHeight(0), 3u);
        for (unsigned int y = 0; y < 3; ++y)
            for (unsigned int x = 0; x < 5; ++x)
            {
                const qvMaths::Vector p = pixels.getPixel(x, y, 0, 0);
                const float got[4] = {p.x, p.y, p.z, p.w};
                for (unsigned int channel = 0; channel < 4; ++channel)
                {
                    const int want = expected[(y * 5 + x) * 4 + channel];
                    EXPECT_EQ(static_cast<int>(got[channel]), want)
                        << "pixel (" << x << ", " << y << ") channel " << channel << ": " << got[channel]
                        << " against ImageMagick's " << want;
                }
            }
    }
}
