#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvImagesTests
{
    // A file of tests/fixtures/ (written by ImageMagick; fixtures/README.txt gives each command), empty if absent.
    inline std::vector<unsigned char> readImageFixture(const std::string& name)
    {
        std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // A file of tests/jpegFixtures/, empty if absent.
    inline std::vector<unsigned char> readJpegFixture(const std::string& name)
    {
        std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/jpegFixtures/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The BMP and DDS files ImageMagick wrote, each beside the .rgba file of the pixels it reports for it.
    inline const std::vector<std::string>& imageMagickFixtures()
    {
        static const std::vector<std::string> names = {"bmp3_rgb24_5x3",  "bmp5_rgba32_5x3", "bmp5_rgb565_5x3",
                                                       "dds_bgra8_5x3",   "dds_dxt1_5x3",    "dds_dxt5_5x3"};
        return names;
    }
}
