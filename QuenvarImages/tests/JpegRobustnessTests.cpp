/*
 * Feeds damaged JPEG and HDR files to the decoders, starting from stored fixtures and from fresh
 * encoder output. The shared robustness check gets the decode function, a valid file, a seed and a
 * count; JPEG fixtures also go through a truncation pass that restores the end marker.
 */
#include <QuenvarImages/hdr/HdrEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>

#include "DecoderRobustness.h"
#include "FixtureFiles.h"
#include "JpegTestImages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using qvImagesTests::readJpegFixture;

namespace
{
    // Truncated entropy-coded data keeps its end marker, so that the decoder and not canDecode sees it.
    void checkTruncationsWithEndMarker(const std::vector<unsigned char>& file)
    {
        // Starts after the two-byte start marker and stops so that each cut, even with its new end
        // marker, is shorter than the original. Short lengths cut into the headers, longer ones
        // into the scans.
        for (size_t length = 2; length + 2 < file.size(); ++length)
        {
            std::vector<unsigned char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            cut.push_back(0xFF);
            cut.push_back(0xD9);
            qvImages::AlignmentDescriptor layout{1, 1, 0, false, false};
            qvImagesTests::expectConsistent(
                qvImages::JpgEncoder::decode(qvMemory::BufferView<unsigned char>(cut.data(), cut.size()), layout));
        }
    }
}

TEST(JpegRobustness, FixturesAndEncoderOutput)
{
    // Each fixture gets its own seed, 21 to 28, and the encoder output gets 29.
    unsigned int seed = 21;
    for (const char* name : {"baseline420_restart.jpg", "baseline422.jpg", "baseline444.jpg", "progressive420.jpg",
                             "progressive444_restart.jpg", "progressive422.jpg", "grey_progressive.jpg",
                             "grey_baseline_restart.jpg"})
    {
        const std::vector<unsigned char> file = readJpegFixture(name);
        // An empty file would give the truncation loop nothing to do and let it pass unnoticed.
        ASSERT_FALSE(file.empty()) << name;
        qvImagesTests::checkDecoderRobustness(&qvImages::JpgEncoder::decode, file, seed++, 600);
        checkTruncationsWithEndMarker(file);
    }
    const qvMemory::Buffer encoded = jpegTest::encodePattern(jpegTest::Pattern(23, 19), 3, 0.8f);
    const std::vector<unsigned char> file(encoded.begin(), encoded.end());
    qvImagesTests::checkDecoderRobustness(&qvImages::JpgEncoder::decode, file, seed, 600);
}

TEST(HdrRobustness, EncoderOutput)
{
    std::vector<float> pixels(40 * 3 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 17) / 4.0f;
    // The widths lie on either side of 8, the smallest for which the Radiance format defines its
    // run-length scanlines.
    for (unsigned int width : {40u, 5u})
    {
        // A pixel is 12 bytes and the picture has 3 rows, hence width * 36. Width 40 fills the
        // buffer's 1440 bytes; width 5 uses the first 180.
        const qvImages::ImageView view(
            qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(pixels.data()), pixels.size() * 4),
            width, 3, 1, qvImages::RGB32F, 12, width * 12, width * 36);
        const qvMemory::Buffer encoded = qvImages::HdrEncoder::encode(view);
        const std::vector<unsigned char> file(encoded.begin(), encoded.end());
        qvImagesTests::checkDecoderRobustness(&qvImages::HdrEncoder::decode, file, width, 2000);
    }
}
