// A placed view's set-up on the graphics thread, with the editor's picking resources made as at start-up,
// and the hand-over of its picking data to the panel, or its freeing when the panel is gone.

#include <qvEditor/tests/graph/GraphTestSupport.h>
#include <qvEditor/tests/ViewTestSupport.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>
#include <qvEditor/viewport/EngineWindowUiData.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // Runs a view's set-up message without a panel: the fixture makes the window and plays the
    // panel's part through the picking receiver. One call of finalize posts the request, runs it
    // as the graphics thread would, and drains the UI queue, where the picking data is offered to
    // the receiver. The receiver's answer decides ownership: accepted data moves into the fixture,
    // refused data is freed and its compositor follows through one more engine message. The view's
    // name links everything, since each resource is looked up by that name and a suffix.
    constexpr const char* SET_UP_VIEW = "ENGINE_WINDOW_3";

    class EngineWindowSetUpTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            // The 40 x 30 given here is the size the picking targets are later expected to have.
            window = makeTestViewWindow(SET_UP_VIEW, 40.f, 30.f);
            // The data comes as a reference to the owning pointer, so returning false without
            // moving it leaves ownership with the caller. The lambda captures the fixture and must
            // not outlive it.
            EngineWindowFinalizeMessage::setPickingReceiver(
                [this](const qvMemory::StringView& viewName, std::unique_ptr<EngineWindowPickingData>& data) {
                    if (!panelOpen)
                        return false;
                    receivedFor = text(viewName);
                    received = std::move(data);
                    return true;
                });
        }

        void TearDown() override
        {
            // Removed first, because the receiver points into this fixture.
            EngineWindowFinalizeMessage::setPickingReceiver({});
            EngineWindowEngineDataTracker::kill();
            EngineWindowUiDataTracker::kill();
            // Freed by hand: as a member it would otherwise live until after the base TearDown.
            received.reset();
            GraphEditorTest::TearDown();
        }

        // Ends with the UI drained but the engine queue not run again, so messages posted by the
        // replies are still waiting when it returns.
        void finalize()
        {
            EngineWindowFinalizeMessage::request(std::make_unique<EngineWindowFinalizeMessage>(window, SET_UP_VIEW, true));
            MessageOrchestrator::getInstance()->executeEngineMessages();
            drainUi();
        }

        // For example, _CAMERA gives ENGINE_WINDOW_3_CAMERA.
        static qvMemory::String named(const char* suffix) { return qvMemory::String(SET_UP_VIEW) + suffix; }

        qvWinUi::Window* window = nullptr;
        // Set to false before finalize, it acts as a panel that was closed while its set-up was
        // under way.
        bool panelOpen = true;
        std::string receivedFor;
        std::unique_ptr<EngineWindowPickingData> received;
    };
}

TEST_F(EngineWindowSetUpTest, TheSetUpMakesTheViewsContextCameraTargetsCompositorsAndRecordOnce)
{
    finalize();
    qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window);
    ASSERT_NE(context, nullptr);
    qvGraphics::CameraManager& cameras = qvGraphics::CameraManager::getInstanceRef();
    qvGraphics::Camera* camera = cameras.get(named("_CAMERA"));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->getHidden());
    // One camera serves drawing, culling and level of detail, so what is culled matches what the
    // view shows.
    EXPECT_EQ(cameras.getContextRenderCam(context), camera);
    EXPECT_EQ(cameras.getContextCullingCam(context), camera);
    EXPECT_EQ(cameras.getContextLodCam(context), camera);

    struct TargetCase
    {
        const char* suffix;
        qvGraphics::TEX_RENDER_FLAG flag;
        qvGraphics::FORMAT format;
    };
    // The pick buffer holds unsigned integers and the selection buffer a colour. Each has a depth
    // target of its own, and all four must match the window's size.
    const TargetCase targets[] = {{"_PICK_BUFFER", qvGraphics::RENDER_TARGET, qvGraphics::R32_UINT},
                                  {"_SELECT_BUFFER", qvGraphics::RENDER_TARGET, qvGraphics::R8G8B8A8_UNORM},
                                  {"_PICK_DEPTH", qvGraphics::DEPTH_RENDER_TARGET, qvGraphics::R32_FLOAT},
                                  {"_SELECT_DEPTH", qvGraphics::DEPTH_RENDER_TARGET, qvGraphics::R32_FLOAT}};
    for (const TargetCase& c : targets)
    {
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().get(named(c.suffix));
        ASSERT_NE(texture, nullptr) << c.suffix;
        EXPECT_TRUE(texture->getHidden()) << c.suffix;
        EXPECT_EQ(texture->getRenderFlag(), c.flag) << c.suffix;
        EXPECT_EQ(texture->getTextureFormat(), c.format) << c.suffix;
        EXPECT_EQ(texture->getWidth(), 40u) << c.suffix;
        EXPECT_EQ(texture->getHeight(), 30u) << c.suffix;
    }
    // A gamma conversion would change the values written, and picking has to read them back
    // exactly.
    EXPECT_FALSE(qvGraphics::TextureManager::getInstanceRef().get(named("_PICK_BUFFER"))->isGammaCorrected());

    qvGraphics::Shader* blend = qvGraphics::ShaderManager::getInstanceRef().get(named("_SELECT_BLEND"));
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->getHidden());
    EXPECT_EQ(blend->getProgram(), qvGraphics::ProgramManager::getInstanceRef().get("EDITOR_SelectionBlendProgram"));
    // The blend shader reads the selection buffer, so what is drawn there can be laid over the
    // view.
    EXPECT_EQ(blend->getTexture(0, 0), qvGraphics::TextureManager::getInstanceRef().get(named("_SELECT_BUFFER")));
    EXPECT_NE(blend->getSampler(0, 0), nullptr);

    qvGraphics::Compositor* view = qvGraphics::CompositorManager::getInstanceRef().get(named("_COMPOSITOR"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getHidden());
    // The engine's record is found by render context, while the UI's record further down is found
    // by the view's name.
    EngineWindowEngineData* record = EngineWindowEngineDataTracker::getInstance()->find(context);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->viewCompositor, view);
    EXPECT_EQ(record->renderWindow, window);
    EXPECT_EQ(record->sourceCompositor, nullptr) << "the compositor change posted next gives the view its compositor";
    EXPECT_EQ(context->getCompositor(), nullptr);

    // The panel holds the picking data; the graphics loop draws its compositor after the view.
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(receivedFor, SET_UP_VIEW);
    EXPECT_EQ(received->pickingCompositor, qvGraphics::CompositorManager::getInstanceRef().get(named("_EDITOR_PICK")));
    EXPECT_NE(received->pickingCompositor, nullptr);
    EngineHandler* handler = EngineHandler::getInstance();
    const int index = handler->getWindowIndex(window);
    // A negative index cast to size_t below would become a huge one, so the test stops here
    // instead.
    ASSERT_GE(index, 0);
    // Both hold the same object: the panel's side owns it and the handler only keeps a plain
    // pointer.
    EXPECT_EQ(handler->getPickingData(size_t(index)), received.get());

    EngineWindowUiData* shown = EngineWindowUiDataTracker::getInstance()->find(SET_UP_VIEW);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(text(shown->compositorName), "EDITOR_BASIC_COMPOSITOR");

    // Placed again: set up once.
    EngineWindowPickingData* first = received.get();
    finalize();
    // A second set-up would have moved a new object into the receiver's pointer.
    EXPECT_EQ(received.get(), first);
    EXPECT_EQ(handler->getWindowCount(), 1u);
    EXPECT_EQ(EngineWindowEngineDataTracker::getInstance()->getRecords().size(), 1u);
}

TEST_F(EngineWindowSetUpTest, PickingDataOfAPanelClosedDuringItsSetUpIsFreedWithItsCompositor)
{
    panelOpen = false;
    finalize();
    EXPECT_EQ(received, nullptr);
    EngineHandler* handler = EngineHandler::getInstance();
    // With a single window registered, index 0 in the last check can only mean this view.
    ASSERT_EQ(handler->getWindowCount(), 1u);
    // The free-compositor message the reply posted.
    MessageOrchestrator::getInstance()->executeEngineMessages();
    // The compositor is freed by an engine message and not in the UI reply, hence the extra run of
    // the engine queue.
    EXPECT_EQ(qvGraphics::CompositorManager::getInstanceRef().get(named("_EDITOR_PICK")), nullptr);
    // The handler must drop its pointer as well, since the data it pointed to has been freed.
    EXPECT_EQ(handler->getPickingData(0), nullptr);
}
