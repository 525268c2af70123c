// The test scene drawn end to end on a real back-end: the main system started by name, the resource set
// loaded from its declaration files, one frame rendered, the back buffer read back.

#include <qvRender/FrameRendering.h>

#include "PicturePixels.h"

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvGraphics;

namespace
{
    // The macro must expand to a quoted string, since the compiler joins it with the literal that
    // follows.
    const char* const SCENE = QV_TEST_SCENE_DIR "/firstFrame.qvs";

    using qvRenderTests::encoded;
    using qvRenderTests::packed;
    using qvRenderTests::Rgba;
    using Frame = qvRenderTests::Picture;

    // Runs its tests once per back-end, the parameter being the name given to startGraphics. Every
    // test starts the main system and loads the scene anew, so nothing a test changes there is
    // meant to reach the next one.
    class FirstFrame : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            // Real native windows, for the window case.
            qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
            // The capture is attached before the start so that messages from the start and the
            // load reach it.
            LogManager::getInstanceRef().setReceiver(&log);
            // A fatal failure in SetUp makes the framework skip the test's body, so the tests can
            // count on a loaded scene. TearDown still runs.
            ASSERT_TRUE(qvRender::startGraphics(GetParam()));
            ASSERT_TRUE(qvRender::loadProject(SCENE));
        }

        void TearDown() override { MainSystem::kill(); }

        // A toolkit window of that client size, its messages handled.
        qvWinUi::Window* toolkitWindow(int width, int height)
        {
            // The interface system is reached through the graphics main system, so this works only
            // after startGraphics.
            qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
            auto* window = static_cast<qvWinUi::Window*>(ui->getComponentManager()->createOrRetrieve("firstFrame", qvWinUi::WINDOW));
            window->setAreaInScreen(qvMaths::Rectangle(40, 40, width, height));
            window->load();
            MSG message;
            // Empties the thread's message queue without waiting: PM_REMOVE takes each message
            // out, and PeekMessage returns zero when none is left. The messages caused by creating
            // and sizing the window are thus handled before a context is made on it.
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            return window;
        }

        // Goes through the program's own render and save functions, so those are under test too.
        // The back-end's name is part of the file name, as in "first_frame_window_d3d11.bmp",
        // which keeps one run's pictures from overwriting another's. A failed save is reported but
        // the frame is still returned for judging.
        Frame draw(RenderContext* context, const std::string& artifact)
        {
            const qvImages::Image image = qvRender::renderFrame(context);
            const std::filesystem::path folder(QV_ARTIFACTS_DIR);
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(qvRender::saveImage(image, (folder / (artifact + "_" + GetParam() + ".bmp")).string()));
            return packed(image);
        }

        // The square covers the middle of the view: the camera three units in front of it, a quarter-turn
        // field of view and its declared aspect of 1 put its edges at about 48% of the half-width and of the
        // half-height from the centre, whatever the target's shape. Inside 35% is the square; past 65% is the
        // clear colour; the edge band between is not judged.
        static void expectScene(const Frame& frame, bool gammaCorrected)
        {
            // The expected values depend on whether the back buffer is gamma corrected, so the
            // caller must pass the flag of the very context the frame came from.
            const Rgba clear = {encoded(0.2f, gammaCorrected), encoded(0.4f, gammaCorrected), encoded(0.1f, gammaCorrected), 255};
            // The position shader's constant grey.
            const Rgba shade = {encoded(0.5f, gammaCorrected), encoded(0.5f, gammaCorrected), encoded(0.5f, gammaCorrected), 255};
            // Index 0 counts the pixels judged around the square, index 1 those inside it.
            unsigned int judged[2] = {0, 0};
            unsigned int wrong = 0;
            for (unsigned int y = 0; y < frame.height; ++y)
                for (unsigned int x = 0; x < frame.width; ++x)
                {
                    // Distance of the pixel's centre from the middle of the picture, as a share of
                    // half the width: 0 in the middle, nearly 1 at the border. At a width of 96, x
                    // = 0 gives 0.99 and both x = 47 and x = 48 give 0.01. The half pixel makes
                    // the measure symmetric.
                    const float u = std::fabs((x + 0.5f) / frame.width * 2.0f - 1.0f);
                    const float v = std::fabs((y + 0.5f) / frame.height * 2.0f - 1.0f);
                    const bool inside = u < 0.35f && v < 0.35f;
                    // Skips a pixel when both distances are below 0.65 and it is not inside. With
                    // u = 0.5, v = 0.1 is left out, while v = 0.8 is judged against the clear
                    // colour, because one large distance is enough to be past the square.
                    if (!inside && u < 0.65f && v < 0.65f)
                        continue;
                    const Rgba expected = inside ? shade : clear;
                    const Rgba actual = frame.at(x, y);
                    ++judged[inside ? 1 : 0];
                    // One step of difference per channel is allowed for rounding, alpha included.
                    const bool close = std::abs(actual.r - expected.r) <= 1 && std::abs(actual.g - expected.g) <= 1 &&
                                       std::abs(actual.b - expected.b) <= 1 && std::abs(actual.a - expected.a) <= 1;
                    // The increment comes after the test of close, so all wrong pixels are counted
                    // but only the first five are printed. A wholly wrong picture would otherwise
                    // flood the output with thousands of lines.
                    if (!close && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " (square)" : " (around)") << " is " << actual.r << " "
                                      << actual.g << " " << actual.b << " " << actual.a << ", expected " << expected.r << " " << expected.g
                                      << " " << expected.b << " " << expected.a;
                }
            EXPECT_EQ(wrong, 0u);
            // Guards against a pass in which nothing was compared. A 96 by 96 picture has 34 * 34
            // = 1156 pixels inside the square's region and 9216 - 62 * 62 = 5372 around it.
            EXPECT_GT(judged[0], 0u);
            EXPECT_GT(judged[1], 0u);
        }

        // The log manager holds this member's address from SetUp on. The framework builds a new
        // fixture object for each test, so each has its own capture.
        qvTestSupport::GraphicsLogCapture log;
    };

    // Looks up one resource of each kind by name and checks a value that comes from its
    // declaration, so a resource that exists but was not filled is noticed too. The ASSERT on each
    // pointer ends the test before a null one is used; the EXPECT checks let the rest go on.
    TEST_P(FirstFrame, TheSetLoadsEveryKindItListsOntoTheDevice)
    {
        Texture* albedo = TextureManager::getInstanceRef().get("albedo");
        ASSERT_NE(albedo, nullptr);
        EXPECT_EQ(albedo->getLoadState(), LOADED);
        EXPECT_EQ(albedo->getWidth(), 2u);
        Sampler* sampler = SamplerManager::getInstanceRef().get("clampedSampler");
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(sampler->getLoadState(), LOADED);
        Mesh* square = MeshManager::getInstanceRef().get("square");
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->getLoadState(), LOADED);
        // A lower bound, since a square needs at least four corners but may be stored with more
        // vertices, such as six for two separate triangles.
        EXPECT_GE(square->getVertexCount(), 4u);
        Camera* eye = CameraManager::getInstanceRef().get("eye");
        ASSERT_NE(eye, nullptr);
        EXPECT_FLOAT_EQ(eye->getPositionAbsolute().z, -3.0f);
        RenderQueue* queue = RenderQueueManager::getInstanceRef().get("firstFrameQueue");
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->getEntityCount(), 1u);
        // The active compositor was set by loadProject from the set's default, so this checks that
        // choice as well as the lookup.
        EXPECT_EQ(CompositorManager::getInstanceRef().getActiveCompositor(), CompositorManager::getInstanceRef().get("firstFrame"));
    }

    TEST_P(FirstFrame, AWindowAndAnOffscreenContextShowTheSquareInItsShadeOnTheClearColour)
    {
        // 96 by 96 is only what is asked for. The size the context reports is what the rest of the
        // test uses.
        qvWinUi::Window* window = toolkitWindow(96, 96);
        ASSERT_NE(window->getHwnd(), nullptr);
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        RenderContext* onWindow = contexts.createRenderContext(RenderContextDescriptor(window));
        ASSERT_NE(onWindow, nullptr);
        // Checked while still signed: a negative size would become a huge number in the casts
        // below.
        ASSERT_GT(onWindow->getWidth(), 0);
        ASSERT_GT(onWindow->getHeight(), 0);
        const unsigned int width = static_cast<unsigned int>(onWindow->getWidth());
        const unsigned int height = static_cast<unsigned int>(onWindow->getHeight());

        const Frame windowFrame = draw(onWindow, "first_frame_window");
        ASSERT_EQ(windowFrame.width, width);
        ASSERT_EQ(windowFrame.height, height);
        // The flag is read from this context's own back buffer, since a window and an off-screen
        // target may differ in it.
        expectScene(windowFrame, onWindow->getBackBuffer()->isGammaCorrected());

        // Takes the window context's real size, without which the two pictures could not be
        // compared byte by byte.
        RenderContext* offscreen = contexts.createRenderContext(RenderContextDescriptor(width, height, true, false));
        ASSERT_NE(offscreen, nullptr);
        const Frame offscreenFrame = draw(offscreen, "first_frame_offscreen");
        ASSERT_EQ(offscreenFrame.width, width);
        ASSERT_EQ(offscreenFrame.height, height);
        expectScene(offscreenFrame, offscreen->getBackBuffer()->isGammaCorrected());

        // Pixel for pixel the same picture, whichever surface it was drawn on.
        unsigned int different = 0;
        // Both frames were just asserted to have the same width and height, so one index names the
        // same channel of the same pixel in both. A difference of one step is accepted as
        // rounding.
        for (size_t byte = 0; byte < offscreenFrame.rgba.size(); ++byte)
            if (std::abs(offscreenFrame.rgba[byte] - windowFrame.rgba[byte]) > 1)
                ++different;
        EXPECT_EQ(different, 0u);
    }

    // The parameter becomes the end of the test's name, as in "BackEnds/FirstFrame.<test>/gles"
    // without the brackets, so it must be unique and made of letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(BackEnds, FirstFrame, ::testing::Values("d3d11", "d3d12", "gles"),
                             [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

    // One process starts each back-end in turn on the same set and context size: every two pictures must be
    // the same within rounding.
    TEST(FirstFrameOnEveryBackEnd, TheDirect3d11Direct3d12AndOpenGlPicturesAgreeWithinTwoPerChannel)
    {
        // Set once for the whole loop; this test does not use the fixture and has to do the
        // fixture's preparation itself.
        qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
        const char* const apis[] = {"d3d11", "d3d12", "gles"};
        std::vector<Frame> frames;
        for (const char* api : apis)
        {
            // Declared inside the loop, so each back-end's messages go to a capture of their own,
            // attached before that back-end starts.
            qvTestSupport::GraphicsLogCapture log;
            LogManager::getInstanceRef().setReceiver(&log);
            ASSERT_TRUE(qvRender::startGraphics(api)) << api;
            ASSERT_TRUE(qvRender::loadProject(SCENE)) << api;
            // Wider than high, unlike the scene camera's declared aspect of 1, and the same for
            // all back-ends so that the pictures can be compared.
            RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(80, 60, true, false));
            ASSERT_NE(context, nullptr) << api;
            const qvImages::Image image = qvRender::renderFrame(context);
            const std::filesystem::path folder(QV_ARTIFACTS_DIR);
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(qvRender::saveImage(image, (folder / (std::string("first_frame_compared_") + api + ".bmp")).string()));
            // Kept beyond this round, because the comparison starts only after the last back-end
            // has been shut down.
            frames.push_back(packed(image));
            // Ends this back-end before the next round starts another one in the same process.
            MainSystem::kill();
        }
        // Takes every pair once: with three frames, 0 with 1, 0 with 2 and 1 with 2. The indices
        // also pick the names from apis, which holds because the frames were added in that order.
        for (size_t first = 0; first < frames.size(); ++first)
            for (size_t second = first + 1; second < frames.size(); ++second)
            {
                const Frame& a = frames[first];
                const Frame& b = frames[second];
                ASSERT_EQ(a.width, b.width);
                ASSERT_EQ(a.height, b.height);
                ASSERT_EQ(a.rgba.size(), b.rgba.size());
                // Two empty pictures would agree without proving anything.
                ASSERT_FALSE(a.rgba.empty());
                unsigned int different = 0;
                // Tolerates two steps here, against one within a back-end, since different drivers
                // may round differently. The message turns the byte back into a pixel, four bytes
                // each and row by row: at a width of 80, byte 1000 is pixel 250, which is x = 10
                // and y = 3. As above, all differences are counted and five are printed.
                for (size_t byte = 0; byte < a.rgba.size(); ++byte)
                    if (std::abs(a.rgba[byte] - b.rgba[byte]) > 2 && ++different <= 5)
                        ADD_FAILURE() << "byte " << byte << " (pixel " << byte / 4 % a.width << "," << byte / 4 / a.width << ") is "
                                      << int(a.rgba[byte]) << " on " << apis[first] << " and " << int(b.rgba[byte]) << " on "
                                      << apis[second];
                EXPECT_EQ(different, 0u) << apis[first] << " against " << apis[second];
            }
    }
}
