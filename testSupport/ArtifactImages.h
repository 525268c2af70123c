#pragma once

// Pictures the tests drew, kept under the build tree's artifacts/ folder for a person to look at. The
// including target defines QV_ARTIFACTS_DIR and links the image library.

#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarMemory/Buffer.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace qvTestSupport
{
    // Writes <name>.bmp with the system's own encoder; false when nothing could be written.
    inline bool saveArtifact(const qvImages::Image& image, const std::string& name)
    {
        const std::filesystem::path folder(QV_ARTIFACTS_DIR);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const qvMemory::Buffer encoded = qvImages::BmpEncoder::encode(qvImages::ImageView(image));
        if (encoded.getSize() == 0)
            return false;
        std::ofstream file(folder / (name + ".bmp"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(encoded.getData()), std::streamsize(encoded.getSize()));
        return file.good();
    }

    // 8-bit RGBA rows, top row first unless bottomUp (the order GL reads them back in).
    inline bool saveArtifact(const std::string& name, const unsigned char* rgba, unsigned int width, unsigned int height,
                             bool bottomUp = false)
    {
        const size_t rowSize = size_t(width) * 4;
        qvMemory::Buffer data(rowSize * height);
        for (unsigned int y = 0; y < height; ++y)
            std::memcpy(data.getData() + rowSize * y, rgba + rowSize * (bottomUp ? height - 1 - y : y), rowSize);
        const qvImages::Image image(std::move(data), width, height, 1, qvImages::RGBA8, 4, unsigned(rowSize),
                                    unsigned(rowSize * height));
        return saveArtifact(image, name);
    }
}
