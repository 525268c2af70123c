// The previews' frames under Wine, each window's back buffer read back (a child window's presented picture
// does not reach Xvfb here, the render target does); pictures under artifacts/. The material preview on
// OpenGL (the physically based programs hold loops Wine's HLSL compiler runs wrong): a material made and
// drawn on the sphere through the panel's messages, then its metalness and albedo changed. The mesh preview,
// with the renderer's default shaders: a decoded OBJ quad over the clear colour, zoomed; on OpenGL too, as a
// Direct3D 11 window's swap-chain buffer reads back black once presented here. The texture preview on Direct3D
// 11, its frame drawn again and read before the present as the engine view's "Take screen" reads its view.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/materials/MaterialPreviewMessages.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/materials/PbsMaterialParameters.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/textures/TextureMessages.h>
#include <qvEditor/textures/TexturePreviewMessages.h>
#include <qvEditor/viewport/ContextFrameReadBack.h>

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>
#include <testSupport/TemporaryWorkingFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr unsigned int PREVIEW_SIZE = 128;
    constexpr const char* PREVIEW_BASE = "EDITOR_MATERIAL_9";
    constexpr const char* MESH_PREVIEW_BASE = "EDITOR_MESH_9";

    // The window's back buffer, top row first as the driver holds it, tightly packed RGBA8.
    struct PreviewPicture
    {
        std::vector<unsigned char> bytes;
        unsigned int width = 0;
        unsigned int height = 0;

        const unsigned char* at(unsigned int x, unsigned int y) const { return &bytes[(size_t(y) * width + x) * 4]; }

        // The mean of each channel over the square of that half size about the centre.
        std::vector<double> centreMean(unsigned int half) const
        {
            std::vector<double> sums(3, 0.0);
            unsigned int count = 0;
            for (unsigned int y = height / 2 - half; y < height / 2 + half; ++y)
                for (unsigned int x = width / 2 - half; x < width / 2 + half; ++x, ++count)
                    for (int c = 0; c < 3; ++c)
                        sums[c] += at(x, y)[c];
            for (double& sum : sums)
                sum /= count;
            return sums;
        }

        // The first and last rows of the centre column that differ from the corner's colour (by more than 2
        // in a channel); both -1 without one.
        std::pair<int, int> drawnRowsOfCentreColumn() const
        {
            std::pair<int, int> rows{-1, -1};
            const unsigned char* corner = at(2, 2);
            for (unsigned int y = 0; y < height; ++y)
            {
                const unsigned char* pixel = at(width / 2, y);
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                    differs = differs || std::abs(int(pixel[c]) - int(corner[c])) > 2;
                if (!differs)
                    continue;
                if (rows.first < 0)
                    rows.first = int(y);
                rows.second = int(y);
            }
            return rows;
        }

        bool sameAt(const PreviewPicture& other, unsigned int x, unsigned int y) const
        {
            return std::memcmp(at(x, y), other.at(x, y), 3) == 0;
        }

        // The pixels that are not of the colour given (within 2 per channel).
        size_t countOtherThan(const unsigned char (&rgb)[3]) const
        {
            size_t count = 0;
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(bytes[i + c]) - int(rgb[c])) > 2)
                    {
                        ++count;
                        break;
                    }
            return count;
        }
    };

    class PreviewFramesWineTest : public ::testing::Test
    {
    protected:
        // The renderer on the back-end with a top-level window of the preview's size, made in the renderer's
        // own windowing system as the editor's is at start-up.
        qvWinUi::Window* start(qvGraphics::RENDERING_API api)
        {
            if (!qvTestSupport::startGraphics(api, qvWinUi::winApi::createWinApiWindowingSystem, log))
                return nullptr;
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
            qvWinUi::MainSystem* ui = qvGraphics::MainSystem::getInstance()->getUiSystem();
            if (ui == nullptr)
                return nullptr;
            auto* window = static_cast<qvWinUi::Window*>(
                ui->getComponentManager()->createOrRetrieve("PREVIEW_WINE_WINDOW", qvWinUi::WINDOW));
            window->setSize(float(PREVIEW_SIZE), float(PREVIEW_SIZE));
            window->load();
            return window;
        }

        void TearDown() override
        {
            qvEditor::MaterialUiDataTracker::kill();
            qvCalverin::EffectManager::kill();
            qvCalverin::ImageEnvironmentProgramTracker::kill();
            qvCalverin::MaterialManager::kill();
            qvCalverin::PbsProgramTracker::kill();
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvGraphics::MainSystem::kill();
        }

        // Posted as the panel posts it; both sides run until nothing is left, as the two threads would.
        static void request(qvEditor::Message* message)
        {
            qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
            orchestrator->postToEngine(message);
            for (int turn = 0; turn < 4; ++turn)
            {
                orchestrator->executeEngineMessages();
                orchestrator->executeUiMessages();
            }
        }

        static PreviewPicture readBack(qvWinUi::Window* window, const std::string& artifact)
        {
            qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window);
            if (context == nullptr || context->getBackBuffer() == nullptr)
                return PreviewPicture();
            return pictureOf(context->getBackBuffer()->convertToImage(0, 0), artifact);
        }

        // The window's frame drawn again and read before the present, as the engine view's "Take screen" reads
        // its view: needed where the swap chain discards its buffer at the present (Direct3D 11).
        static PreviewPicture readBeforePresent(qvWinUi::Window* window, const std::string& artifact)
        {
            qvGraphics::RenderContext* context =
                qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window);
            if (context == nullptr || context->getBackBuffer() == nullptr)
                return PreviewPicture();
            return pictureOf(qvEditor::drawAndReadBackBuffer(context), artifact);
        }

        static PreviewPicture pictureOf(const qvImages::Image& image, const std::string& artifact)
        {
            PreviewPicture picture;
            picture.width = image.getWidth(0);
            picture.height = image.getHeight(0);
            picture.bytes.resize(size_t(picture.width) * picture.height * 4);
            for (unsigned int row = 0; row < picture.height; ++row)
                std::memcpy(&picture.bytes[size_t(row) * picture.width * 4],
                            image.getDataPtr() + size_t(row) * image.getRowByteSize(0), size_t(picture.width) * 4);
            qvTestSupport::saveArtifact(artifact, picture.bytes.data(), picture.width, picture.height, true);
            return picture;
        }

        qvTestSupport::GraphicsLogCapture log;
    };
}

TEST_F(PreviewFramesWineTest, TheSphereStandsOverItsBackgroundAndFollowsMetalnessAndAlbedoOnOpenGl)
{
    qvWinUi::Window* window = start(qvGraphics::GLES);
    ASSERT_NE(window, nullptr);
    request(new qvEditor::FinalizeMaterialPreviewWindowMessage(PREVIEW_BASE, window));
    request(new qvEditor::CreateMaterialMessage("mat"));
    ASSERT_NE(qvEditor::MaterialUiDataTracker::getInstance()->find("mat"), nullptr);
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const PreviewPicture first = readBack(window, "gles_editor_material_preview_grey");
    ASSERT_GE(first.width, 64u);
    ASSERT_GE(first.height, 64u);
    const unsigned int cx = first.width / 2;
    const unsigned int cy = first.height / 2;
    // The sphere differs from the background in the corners.
    EXPECT_NE(std::memcmp(first.at(cx, cy), first.at(2, 2), 3), 0);
    EXPECT_NE(std::memcmp(first.at(cx, cy), first.at(first.width - 3, first.height - 3), 3), 0);

    request(new qvEditor::ChangePbsMaterialParameterMessage("mat", qvEditor::METALNESS, 1.f));
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const PreviewPicture metal = readBack(window, "gles_editor_material_preview_metal");
    ASSERT_EQ(metal.width, first.width);
    EXPECT_FALSE(metal.sameAt(first, cx, cy));
    for (const auto& corner : {std::pair<unsigned, unsigned>{2, 2}, {first.width - 3, 2}, {2, first.height - 3}})
        EXPECT_TRUE(metal.sameAt(first, corner.first, corner.second)) << corner.first << ", " << corner.second;

    // Back to a dielectric, then a blue albedo typed in: the sphere's mean moves towards blue.
    request(new qvEditor::ChangePbsMaterialParameterMessage("mat", qvEditor::METALNESS, 0.f));
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const std::vector<double> grey = readBack(window, "gles_editor_material_preview_dielectric").centreMean(8);
    request(new qvEditor::ChangePbsMaterialParameterMessage("mat", qvEditor::ALBEDO_COLOR, qvMaths::Vector(0.f, 0.f, 1.f, 0.f)));
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const std::vector<double> blue = readBack(window, "gles_editor_material_preview_blue").centreMean(8);
    EXPECT_GT(blue[2] - blue[0], grey[2] - grey[0]);
    EXPECT_GT(blue[2] - blue[1], grey[2] - grey[1]);
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.message.find("Error"), std::string::npos) << entry.message;
}

// The sphere's lower part faces away from the new material's light (direction 0, -1, 1): without an
// environment it is as black as the background there, which makes the sphere look cut at the bottom. An
// ambient environment colour lights it, and then the sphere reaches as far below the picture's centre as above.
TEST_F(PreviewFramesWineTest, AnAmbientColourShowsTheWholeSphereAsFarBelowTheCentreAsAbove)
{
    qvWinUi::Window* window = start(qvGraphics::GLES);
    ASSERT_NE(window, nullptr);
    request(new qvEditor::FinalizeMaterialPreviewWindowMessage(PREVIEW_BASE, window));
    request(new qvEditor::CreateMaterialMessage("mat"));
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const PreviewPicture unlit = readBack(window, "gles_editor_material_preview_no_ambient");
    ASSERT_GE(unlit.height, 64u);
    const std::pair<int, int> shaded = unlit.drawnRowsOfCentreColumn();

    request(new qvEditor::ChangePbsMaterialParameterMessage("mat", qvEditor::ENVIRONMENT_COLOR,
                                                            qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.f)));
    request(new qvEditor::UpdateMaterialPreviewMessage(PREVIEW_BASE, "mat", window));
    const PreviewPicture lit = readBack(window, "gles_editor_material_preview_ambient");
    ASSERT_EQ(lit.height, unlit.height);
    const std::pair<int, int> whole = lit.drawnRowsOfCentreColumn();
    ASSERT_GE(whole.first, 0);
    const int centre = int(lit.height) / 2;
    std::printf("Sphere rows at the centre column: %d to %d without ambient light, %d to %d with it (centre %d)\n",
                shaded.first, shaded.second, whole.first, whole.second, centre);
    EXPECT_NEAR(centre - whole.first, whole.second + 1 - centre, 2);
    EXPECT_GT(whole.second - whole.first, shaded.second - shaded.first);
}

TEST_F(PreviewFramesWineTest, AnObjQuadShowsOverTheClearColourAndGrowsWithAZoomNotch)
{
    qvWinUi::Window* window = start(qvGraphics::GLES);
    ASSERT_NE(window, nullptr);
    std::ifstream file(std::string(QV_RENDERER_FIXTURES_DIR) + "/quad.obj", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    qvGraphics::DecodedData decoded =
        qvGraphics::ObjEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), {});
    ASSERT_GE(decoded._meshes.getSize(), 1u);
    qvGraphics::Mesh* quad = qvGraphics::MeshManager::getInstance()->createOrRetrieve("quad");
    qvGraphics::MeshFillOptions fill;
    fill._loadAfterFill = true;
    qvGraphics::MeshUtils::fillMeshFromDecodedData(decoded._meshes[0], quad, fill);
    ASSERT_FALSE(quad->isUnloaded());

    request(new qvEditor::UpdateMeshPreviewMessage(MESH_PREVIEW_BASE, "quad", window, false));
    const PreviewPicture before = readBack(window, "gles_editor_mesh_preview");
    ASSERT_GE(before.width, 64u);
    // 0.05, 0.05, 0.07 around it, as the back buffer encodes it (sRGB on OpenGL here).
    const bool srgb = qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window)->getBackBuffer()->isGammaCorrected();
    const unsigned char linear[3] = {13, 13, 18};
    const unsigned char encoded[3] = {63, 63, 75};
    const unsigned char(&clear)[3] = srgb ? encoded : linear;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(before.at(2, 2)[c], clear[c], 1) << c;
    const size_t drawn = before.countOtherThan(clear);
    EXPECT_GT(drawn, 0u);

    request(new qvEditor::ZoomMeshPreviewMessage(MESH_PREVIEW_BASE, 1.f));
    request(new qvEditor::UpdateMeshPreviewMessage(MESH_PREVIEW_BASE, "quad", window, false));
    const PreviewPicture zoomed = readBack(window, "gles_editor_mesh_preview_zoomed");
    EXPECT_GT(zoomed.countOtherThan(clear), drawn);
}

namespace
{
    // 8 x 4 texels, the texel at x, y of the colour (x + y) % 8 of the eight whose channels are 0 or 255 (blue
    // c & 4, green c & 2, red c & 1); BGRA.
    qvImages::Image texturePreviewFixture()
    {
        qvMemory::Buffer pixels(8 * 4 * 4);
        for (unsigned int i = 0; i < 32; ++i)
        {
            const unsigned int colour = (i % 8 + i / 8) % 8;
            unsigned char* texel = pixels.getData() + i * 4;
            texel[0] = (colour & 4) ? 255 : 0;
            texel[1] = (colour & 2) ? 255 : 0;
            texel[2] = (colour & 1) ? 255 : 0;
            texel[3] = 255;
        }
        return qvImages::Image(std::move(pixels), 8, 4, 1, qvImages::BGRA8, 0, 0, 0);
    }

    void writeTextureSourceFile(const std::filesystem::path& path, const qvMemory::Buffer& bytes, size_t count)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.getData()), std::streamsize(count));
    }

    // Red, green, blue of texel x, y of an image of RGB8, RGBA8 or BGRA8 rows.
    std::vector<int> previewTexelOf(const qvImages::Image& image, unsigned int x, unsigned int y)
    {
        const qvImages::PIXEL_FORMAT format = image.getFormat();
        const unsigned int size = format == qvImages::RGB8 ? 3 : 4;
        const unsigned char* texel = image.getDataPtr() + size_t(y) * image.getRowByteSize(0) + size_t(x) * size;
        if (format == qvImages::BGRA8)
            return {texel[2], texel[1], texel[0]};
        return {texel[0], texel[1], texel[2]};
    }

    double previewSrgbDecoded(double encoded)
    {
        return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    }
    double previewSrgbEncoded(double linear)
    {
        return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    }

    // A texel value as the back buffer stores it: read through the texture's view (decoded when the texture is
    // gamma corrected), written through the back buffer's (encoded when it is).
    int storedByBackBuffer(int value, bool textureSrgb, bool backBufferSrgb)
    {
        double linear = value / 255.0;
        if (textureSrgb)
            linear = previewSrgbDecoded(linear);
        if (backBufferSrgb)
            linear = previewSrgbEncoded(linear);
        return int(std::lround(linear * 255.0));
    }

    // The first texel of the level whose block's centre in the picture differs from it (as the back buffer
    // stores it) by more than the tolerance; empty when none does.
    std::string firstTexelNotShown(const PreviewPicture& picture, const qvImages::Image& level, bool textureSrgb,
                                   bool backBufferSrgb, int tolerance)
    {
        const unsigned int columns = level.getWidth(0), rows = level.getHeight(0);
        for (unsigned int y = 0; y < rows; ++y)
            for (unsigned int x = 0; x < columns; ++x)
            {
                const unsigned int px = unsigned((x + 0.5) * picture.width / columns);
                const unsigned int py = unsigned((y + 0.5) * picture.height / rows);
                const std::vector<int> texel = previewTexelOf(level, x, y);
                for (int c = 0; c < 3; ++c)
                {
                    const int expected = storedByBackBuffer(texel[c], textureSrgb, backBufferSrgb);
                    if (std::abs(int(picture.at(px, py)[c]) - expected) > tolerance)
                        return "texel " + std::to_string(x) + ", " + std::to_string(y) + " channel " +
                               std::to_string(c) + ": " + std::to_string(expected) + " expected, " +
                               std::to_string(picture.at(px, py)[c]) + " shown at " + std::to_string(px) + ", " +
                               std::to_string(py);
                }
            }
        return std::string();
    }
}

// The texture preview on Direct3D 11, its frame read before the present (the swap chain's buffer reads back
// black once presented here): a BMP and a baseline JPEG opened as the panel opens them show the texels of the
// image library's decode of the same file at the centre of each texel's block, mip 1 the texture's mip 1 as the
// renderer reads it back, and a truncated BMP leaves the texture and the picture as they were.
TEST_F(PreviewFramesWineTest, TheTexturePreviewShowsTheTexelsOfItsFileAndOfItsMipOnDirect3D11)
{
    qvTestSupport::TemporaryWorkingFolder folder("qvEditorTexturePreview");
    qvWinUi::Window* window = start(qvGraphics::D3D11);
    ASSERT_NE(window, nullptr);
    const std::filesystem::path root(
        std::string(qvResources::ResourceManager::getInstanceRef().getWorkingPathAbsolute().getData(),
                    qvResources::ResourceManager::getInstanceRef().getWorkingPathAbsolute().getSize()));
    const qvMemory::Buffer bmp = qvImages::BmpEncoder::encode(texturePreviewFixture());
    writeTextureSourceFile(root / "picture.bmp", bmp, bmp.getSize());
    writeTextureSourceFile(root / "truncated.bmp", bmp, bmp.getSize() / 2);
    qvImages::JpgCompressionSettings settings;
    settings.subsampling = 0;
    const qvMemory::Buffer jpeg = qvImages::JpgEncoder::encode(texturePreviewFixture(), settings);
    writeTextureSourceFile(root / "picture.jpg", jpeg, jpeg.getSize());
    const qvImages::AlignmentDescriptor rgb{1, 1, qvImages::ALPHA_MODE_DROP, true, true};

    request(new qvEditor::CreateTextureMessage("tex"));
    qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get("tex");
    ASSERT_NE(texture, nullptr);
    const auto show = [&](const char* file, const std::string& artifact) {
        request(new qvEditor::LoadTextureSourceMessage("tex", (root / file).generic_string().c_str()));
        request(new qvEditor::UpdateTexPreviewMessage("tex", window));
        return readBeforePresent(window, artifact);
    };
    const auto srgbBackBuffer = [&] {
        return qvGraphics::RenderContextManager::getInstance()
            ->getRenderContextOf(window)
            ->getBackBuffer()
            ->isGammaCorrected();
    };

    for (const auto& source :
         {std::make_pair("picture.jpg", jpeg.getSize()), std::make_pair("picture.bmp", bmp.getSize())})
    {
        SCOPED_TRACE(source.first);
        const qvMemory::Buffer& bytes = source.second == jpeg.getSize() ? jpeg : bmp;
        const qvImages::Image decoded = qvImages::CompositeEncoder::decode(
            qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), rgb);
        ASSERT_EQ(decoded.getFormat(), qvImages::RGB8);
        const PreviewPicture shown =
            show(source.first, std::string("dx11_editor_texture_preview_") + (source.first + 8));
        ASSERT_EQ(texture->getWidth(), 8u);
        ASSERT_EQ(texture->getHeight(), 4u);
        ASSERT_GE(shown.width, 64u);
        EXPECT_EQ(firstTexelNotShown(shown, decoded, texture->isGammaCorrected(), srgbBackBuffer(), 1), "");
    }

    request(new qvEditor::AlterTextureMipsMessage("tex", qvEditor::AlterTextureMipsMessage::GENERATE_FULL_CHAIN));
    request(new qvEditor::UpdateTexPreviewParameterMessage(qvEditor::UpdateTexPreviewParameterMessage::MIP_LEVEL, 1));
    request(new qvEditor::UpdateTexPreviewMessage("tex", window));
    const PreviewPicture mipShown = readBeforePresent(window, "dx11_editor_texture_preview_mip1");
    const qvImages::Image mip = texture->convertToImage(1, 0);
    ASSERT_EQ(mip.getWidth(0), 4u);
    ASSERT_EQ(mip.getHeight(0), 2u);
    EXPECT_EQ(firstTexelNotShown(mipShown, mip, texture->isGammaCorrected(), srgbBackBuffer(), 1), "");

    // Refused: the texture keeps its size and content, the preview its picture.
    const PreviewPicture kept = show("truncated.bmp", "dx11_editor_texture_preview_after_truncated_bmp");
    EXPECT_EQ(texture->getWidth(), 8u);
    EXPECT_EQ(kept.bytes, mipShown.bytes);
    bool reported = false;
    for (const qvMemory::String& line : qvEditor::EditorLogger::getInstance()->getHistory())
        reported = reported ||
                   std::string(line.getData(), line.getSize()).find("Could not open source '") != std::string::npos;
    EXPECT_TRUE(reported);
}
