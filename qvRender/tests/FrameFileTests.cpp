// What the render program accepts on its command line and how it writes its picture.

#include <qvRender/FrameRendering.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarImages/AlignmentDescriptor.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/ImageView.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    // Checks how the render program turns a back-end name into an API value and how it saves an
    // image under a file name. The first test runs a table of names through the lookup. The second
    // builds one small frame, writes it under each accepted extension, decodes the file and
    // compares a pixel, then expects a refused extension to leave no file and one known message in
    // the log.
    TEST(FrameFiles, OnlyTheThreeBackEndsAreNamed)
    {
        const struct
        {
            const char* name;
            bool known;
            qvGraphics::RENDERING_API api;
        } names[] = {{"d3d11", true, qvGraphics::D3D11}, {"gles", true, qvGraphics::GLES},     {"D3D11", false, qvGraphics::AUTOMATIC},
                     {"auto", false, qvGraphics::AUTOMATIC}, {"d3d12", true, qvGraphics::D3D12}, {"", false, qvGraphics::AUTOMATIC}};
        for (const auto& name : names)
        {
            // Starts at the value the refused rows expect, so a refusal must not leave an API
            // behind: "D3D11" in capitals has to give false and AUTOMATIC.
            qvGraphics::RENDERING_API api = qvGraphics::AUTOMATIC;
            EXPECT_EQ(qvRender::apiFromName(name.name, api), name.known) << name.name;
            EXPECT_EQ(api, name.api) << name.name;
        }
    }

    TEST(FrameFiles, TheExtensionChoosesTheEncoderAndAnyOtherIsRefused)
    {
        qvTestSupport::GraphicsLogCapture log;
        qvGraphics::LogManager::getInstanceRef().setReceiver(&log);
        // A 4 x 4 frame of one colour, as a back buffer reads back.
        std::vector<unsigned char> pixels;
        for (int pixel = 0; pixel < 16; ++pixel)
            pixels.insert(pixels.end(), {200, 100, 50, 255});
        // The sizes must agree with the pixels above: 4 bytes a pixel, 4 x 4 = 16 a row, 16 x 4 =
        // 64 in all.
        const qvImages::Image frame(qvImages::ImageView(qvMemory::BufferView<unsigned char>(pixels.data(), pixels.size()), 4, 4, 1,
                                                        qvImages::RGBA8, 4, 16, 64));
        const std::filesystem::path folder = std::filesystem::path(QV_ARTIFACTS_DIR) / "frameFiles";
        std::filesystem::create_directories(folder);

        const struct
        {
            // The capitals in frame.JPG check that the case of the extension does not matter.
            const char* file;
            int tolerance;  // JPEG is lossy
        } written[] = {{"frame.bmp", 0}, {"frame.JPG", 6}, {"frame.jpeg", 6}};
        for (const auto& file : written)
        {
            const std::filesystem::path path = folder / file.file;
            // A file left by an earlier run could otherwise be read back in place of this one.
            std::filesystem::remove(path);
            ASSERT_TRUE(qvRender::saveImage(frame, path.string())) << file.file;
            std::ifstream stream(path, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            const qvImages::AlignmentDescriptor layout = {1, 1, qvImages::ALPHA_MODE_ADD, true, true};
            const qvImages::Image read =
                qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), layout);
            ASSERT_EQ(read.getWidth(0), 4u) << file.file;
            // The frame has one colour, so its first pixel is enough: tolerance 6 accepts a red of
            // 194 to 206, tolerance 0 only 200.
            const unsigned char* first = read.getDataPtr();
            EXPECT_NEAR(first[0], 200, file.tolerance) << file.file;
            EXPECT_NEAR(first[1], 100, file.tolerance) << file.file;
            EXPECT_NEAR(first[2], 50, file.tolerance) << file.file;
        }

        const std::filesystem::path refused = folder / "frame.png";
        // Removed first, since a leftover file would fail the existence check below.
        std::filesystem::remove(refused);
        EXPECT_FALSE(qvRender::saveImage(frame, refused.string()));
        EXPECT_FALSE(std::filesystem::exists(refused));
        EXPECT_TRUE(log.contains("Cannot write " + refused.string() + ": the image file must end in .bmp, .jpg or .jpeg.", "qvRender"));
        qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr);
    }
}
