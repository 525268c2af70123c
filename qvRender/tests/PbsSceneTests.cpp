// The physically based scene drawn by the render program's steps on OpenGL: the project's materials read
// before the resource set, one frame rendered and read back.

#include <qvRender/FrameRendering.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/CapturingLogger.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvGraphics;

namespace
{
    // Draws the project's physically based scene on the gles back-end and judges the pixels read
    // back. The fixture starts graphics, loads the project and only then creates the render
    // context; draw renders a frame, saves it as an artifact and packs it into a Picture.
    // litColumn works out from the scene's camera where the lit side should appear, which tells
    // both tests where to sample. One test judges a single frame, the other compares two frames
    // around a change of light colour. The managers are shared by the whole process, so each test
    // takes them down again.
    const char* const PBS_SCENE = QV_PBS_SCENE_DIR "/pbsScene.qvs";
    constexpr unsigned int FRAME_SIZE = 64;

    struct Picture
    {
        std::vector<unsigned char> rgba;
        // Rows are packed, so (2, 1) starts at byte (1 * 64 + 2) * 4 = 264. Nothing checks the
        // range, and an empty picture has no valid pixel.
        const unsigned char* at(unsigned int x, unsigned int y) const { return &rgba[(y * FRAME_SIZE + x) * 4]; }
        // Adds the stored red, green and blue bytes, 0 to 765, without undoing any sRGB encoding;
        // alpha is left out.
        float brightness(unsigned int x, unsigned int y) const
        {
            return float(at(x, y)[0]) + at(x, y)[1] + at(x, y)[2];
        }
    };

    class PbsScene : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The window factory and both receivers are set before graphics starts, so the logs
            // also cover start-up and loading. A failed ASSERT below ends SetUp and skips the test
            // body, but TearDown still runs.
            qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
            LogManager::getInstanceRef().setReceiver(&log);
            qvCalverin::LogManager::getInstanceRef().setReceiver(&materialLog);
            ASSERT_TRUE(qvRender::startGraphics("gles"));
            ASSERT_TRUE(qvRender::loadProject(PBS_SCENE));
            context = RenderContextManager::getInstanceRef().createRenderContext(
                RenderContextDescriptor(FRAME_SIZE, FRAME_SIZE, true, false));
            ASSERT_NE(context, nullptr);
        }

        void TearDown() override
        {
            // Materials hand out textures and programs of the graphics system, so they go before
            // it. The material receiver is cleared last, which keeps it listening during the
            // shutdown.
            qvCalverin::MaterialManager::kill();
            MainSystem::kill();
            qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
        }

        Picture draw(const std::string& artifact)
        {
            const qvImages::Image image = qvRender::renderFrame(context);
            const std::filesystem::path folder(QV_ARTIFACTS_DIR);
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(qvRender::saveImage(image, (folder / (artifact + ".bmp")).string()));
            Picture picture;
            const unsigned int rowBytes = image.getRowByteSize(0);
            // A row of the image may be longer than its pixels, so only the first 64 * 4 = 256
            // bytes of each are copied, in the image's own channel order. An image without data
            // gives an empty picture.
            for (unsigned int row = 0; row < FRAME_SIZE && image.getDataByteSize() != 0; ++row)
                picture.rgba.insert(picture.rgba.end(), image.getDataPtr() + row * rowBytes,
                                    image.getDataPtr() + row * rowBytes + FRAME_SIZE * 4);
            return picture;
        }

        // Where on the picture (x) the side of the sphere that faces the light lies.
        static unsigned int litColumn()
        {
            Camera* eye = CameraManager::getInstanceRef().get("pbsEye");
            // The vector has length 1.5, so it normalises to about (0.67, 0.33, -0.67). The point
            // below takes w = 1 so that the camera's translation applies to it.
            const qvMaths::Vector towardsLight = qvMaths::Vector(1.0f, 0.5f, -1.0f, 0.0f).getNormalizedVec3();
            const qvMaths::Vector onSphere(towardsLight.x * 0.7f, towardsLight.y * 0.7f, towardsLight.z * 0.7f, 1.0f);
            const qvMaths::Vector clip = eye->getViewProjMatrix() * onSphere;
            // Dividing by w gives -1 to 1 across the picture, which is then mapped to columns:
            // 0.25 becomes (0.125 + 0.5) * 64 = 40.
            return static_cast<unsigned int>((clip.x / clip.w * 0.5f + 0.5f) * FRAME_SIZE);
        }

        qvTestSupport::GraphicsLogCapture log;
        qvTestSupport::CapturingLogger materialLog;
        RenderContext* context = nullptr;
    };
}

TEST_F(PbsScene, TheLitSideOfTheTexturedSphereShowsOverTheClearColour)
{
    // The cast is unchecked and relies on the project declaring pbsSphere as a PbsMaterial. A null
    // result stays null through it, so the check below still works.
    auto* sphere =
        static_cast<qvCalverin::PbsMaterial*>(qvCalverin::MaterialManager::getInstanceRef().get("pbsSphere"));
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(sphere->getAlbedoTexture(), nullptr);
    ASSERT_FALSE(sphere->getAlbedoTexture()->isUnloaded()) << "the set loaded the texture the material names";
    const Picture picture = draw("pbs-scene-gles");
    ASSERT_EQ(picture.rgba.size(), FRAME_SIZE * FRAME_SIZE * 4u);

    // The clear colour (0.1, 0.1, 0.3) in the corners, which the sphere does not reach, as the back buffer
    // stores it.
    const bool srgb = context->getBackBuffer()->isGammaCorrected();
    // Gives the byte expected for a linear value: 0.1 is stored as 89 in an sRGB back buffer and
    // as 26 in a linear one. The tolerance of 1 below absorbs rounding.
    const auto encoded = [srgb](float linear) {
        const float value =
            srgb ? (linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f) : linear;
        return static_cast<int>(std::lround(value * 255.0f));
    };
    const unsigned int corners[4][2] = {
        {0, 0}, {FRAME_SIZE - 1, 0}, {0, FRAME_SIZE - 1}, {FRAME_SIZE - 1, FRAME_SIZE - 1}};
    for (const auto& corner : corners)
    {
        const unsigned char* p = picture.at(corner[0], corner[1]);
        EXPECT_NEAR(p[0], encoded(0.1f), 1);
        EXPECT_NEAR(p[1], encoded(0.1f), 1);
        EXPECT_NEAR(p[2], encoded(0.3f), 1);
    }

    // The side towards the light is brighter than the side turned away, along the middle row.
    const unsigned int lit = litColumn();
    // With lit between 5 and 59, the mirrored column and the neighbours sampled on either side
    // stay inside the picture.
    ASSERT_GT(lit, 4u);
    ASSERT_LT(lit, FRAME_SIZE - 4);
    // Mirrors the lit column about the middle of the picture: 40 gives 23.
    const unsigned int away = FRAME_SIZE - 1 - lit;
    const unsigned int row = FRAME_SIZE / 2;
    float litSum = 0, awaySum = 0;
    for (unsigned int dx = 0; dx < 3; ++dx)
    {
        // Sums three neighbouring columns, 39 to 41 for a lit column of 40, so that one pixel does
        // not decide the result.
        litSum += picture.brightness(lit + dx - 1, row);
        awaySum += picture.brightness(away + dx - 1, row);
    }
    EXPECT_GT(litSum, awaySum * 1.5f);

    // The checker's white and red squares both show on the lit side: the green channel swings widely.
    int lowest = 255, highest = 0;
    // Orders the lit column and the centre so the scan works whichever side the light is on: 40
    // gives columns 32 to 40.
    const unsigned int from = lit < FRAME_SIZE / 2 ? lit : FRAME_SIZE / 2,
                       to = lit < FRAME_SIZE / 2 ? FRAME_SIZE / 2 : lit;
    for (unsigned int y = row - 8; y < row + 8; ++y)
        for (unsigned int x = from; x <= to; ++x)
        {
            // The explicit int is needed because the arguments are an int and an unsigned char,
            // from which std::min cannot deduce one type.
            lowest = std::min<int>(lowest, picture.at(x, y)[1]);
            highest = std::max<int>(highest, picture.at(x, y)[1]);
        }
    EXPECT_GT(highest - lowest, 60);
}

TEST_F(PbsScene, TheLightColourChangesTheNextFrameWithoutANewProgram)
{
    auto* sphere =
        static_cast<qvCalverin::PbsMaterial*>(qvCalverin::MaterialManager::getInstanceRef().get("pbsSphere"));
    ASSERT_NE(sphere, nullptr);
    const Picture before = draw("pbs-scene-gles-white-light");
    Program* program = sphere->getProgram();
    ASSERT_NE(program, nullptr);
    // The id is kept by value, because a program rebuilt inside the same object would pass the
    // pointer comparison alone.
    const unsigned int programId = program->getId();

    sphere->setLightColor(qvMaths::Vector(0.05f, 0.05f, 0.05f, 1.0f));
    const Picture after = draw("pbs-scene-gles-dim-light");
    EXPECT_EQ(sphere->getProgram(), program);
    EXPECT_EQ(program->getId(), programId);
    EXPECT_FALSE(program->isUnloaded());
    // The camera does not move between the frames, so one column serves both.
    const unsigned int lit = litColumn();
    // The dimmed pixel must have less than half the stored brightness: 600 before requires under
    // 300 after.
    EXPECT_LT(after.brightness(lit, FRAME_SIZE / 2) * 2.0f, before.brightness(lit, FRAME_SIZE / 2));
    EXPECT_GT(after.brightness(lit, FRAME_SIZE / 2), 0.0f) << "the environment colour still lights it";
    // The receiver has listened since SetUp, so a material message from loading fails this as well
    // as one from drawing.
    EXPECT_TRUE(materialLog.entries.empty());
}
