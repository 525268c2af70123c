// The engine view's panel in a top-level window of the test's own on Direct3D 11 under Wine, the graphics
// thread's turns run here: resizing the real window reaches the view's render context and its picking
// targets, a burst of resizes resizes the targets once, for the last, and closing the panel leaves no window
// registered with the engine handler, no component of the view, and the device without an error.

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>
#include <qvEditor/viewport/EngineWindowInterface.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/EngineWindowUiData.h>
#include <qvEditor/viewport/EngineWindowViewMessages.h>
#include <qvEditor/viewport/ViewPickingTargets.h>
#include <qvEditor/tests/EditorGraphTeardown.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using ViewSize = std::pair<unsigned int, unsigned int>;

    // Queued between the resize requests: the size of the view's pick target when the graphics thread
    // reaches it, so the order of the queue shows which request resized the targets.
    class PickTargetSizeProbe : public qvEditor::Message
    {
    public:
        PickTargetSizeProbe(qvMemory::String target, std::vector<ViewSize>& seen) : m_target(std::move(target)), m_seen(seen) {}

        void executeForEngine() override
        {
            qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().get(m_target);
            m_seen.push_back(texture != nullptr ? ViewSize{texture->getWidth(), texture->getHeight()} : ViewSize{0, 0});
        }

    private:
        qvMemory::String m_target;
        std::vector<ViewSize>& m_seen;
    };

    class EngineViewPanelWineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            started = qvTestSupport::startGraphics(qvGraphics::D3D11, qvWinUi::winApi::createWinApiWindowingSystem, log);
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
            // The editor's panels live in the program's UI system, beside the renderer's own.
            started = started && qvWinUi::MainSystem::getInstance()->initialize();
            if (!started)
                return;
            qvEditor::createPickingResources();
            qvEditor::createAxisControl();
            qvEditor::createEditorEngineObjects();
            qvEditor::EngineWindowInterface::registerCreator();
            runTurn();
        }

        void TearDown() override
        {
            panel.reset();
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_ENGINE, {});
            qvEditor::EngineWindowFinalizeMessage::setPickingReceiver({});
            qvEditor::EngineWindowEngineDataTracker::kill();
            qvEditor::EngineWindowUiDataTracker::kill();
            qvEditor::CompositorUiDataTracker::kill();
            qvEditor::InputTracker::kill();
            qvEditorTests::killEditorGraphSingletons();
            qvGraphics::MainSystem::kill();
            qvWinUi::MainSystem::kill();
        }

        static qvWinUi::ComponentManager* components() { return qvWinUi::MainSystem::getInstance()->getComponentManager(); }

        // The window's own messages, then a graphics-thread turn's drain and the UI's.
        static void runTurn()
        {
            qvWinUi::MainSystem::getInstance()->tick();
            qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        }

        // A panel made as a container makes it, filling a top-level window of the given client size, and set
        // up: its view has a render context.
        void placePanel(int width, int height)
        {
            host = static_cast<qvWinUi::Window*>(components()->createOrRetrieve("ENGINE_VIEW_WINE_HOST", qvWinUi::WINDOW));
            host->setSize(float(width), float(height));
            auto* grid = static_cast<qvWinUi::GridLayout*>(host->setLayout(qvWinUi::GRID));
            grid->setGridWidth(1);
            grid->setGridHeight(1);
            panel.reset(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_ENGINE));
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(panel->getRoot(), nullptr);
            grid->addComponent(panel->getRoot(), 0, 0, 1, 1, false, true);
            host->loadWithChildren();
            viewName = qvMemory::String(panel->getRoot()->getComponentName());
            view = static_cast<qvWinUi::Window*>(
                components()->get(qvEditor::viewResourceName(viewName, qvEditor::VIEW_WINDOW_SUFFIX)));
            ASSERT_NE(view, nullptr);
            panel->onPlaced();
            for (int turn = 0; turn < 4; ++turn)
                runTurn();
            ASSERT_NE(context(), nullptr);
        }

        qvGraphics::RenderContext* context() const
        {
            return qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(view);
        }

        // Every picking target at the size given.
        void expectTargetsOf(const ViewSize& size) const
        {
            for (const qvEditor::ViewPickingTarget& row : qvEditor::VIEW_PICKING_TARGETS)
            {
                qvGraphics::Texture* target =
                    qvGraphics::TextureManager::getInstanceRef().get(qvEditor::viewResourceName(viewName, row.suffix));
                ASSERT_NE(target, nullptr) << row.suffix;
                EXPECT_EQ(ViewSize(target->getWidth(), target->getHeight()), size) << row.suffix;
            }
        }

        // The real window's outer size set through Win32, as a user's drag of its border sets it; the layouts
        // pass it down to the view while the call runs.
        void resizeHost(int width, int height) const
        {
            SetWindowPos(static_cast<HWND>(host->getHwnd()), nullptr, 0, 0, width, height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            qvWinUi::MainSystem::getInstance()->tick();
        }

        ViewSize viewClientSize() const
        {
            RECT client = {};
            GetClientRect(static_cast<HWND>(view->getHwnd()), &client);
            return {unsigned(client.right - client.left), unsigned(client.bottom - client.top)};
        }

        qvTestSupport::GraphicsLogCapture log;
        bool started = false;
        std::unique_ptr<qvEditor::Interface> panel;
        qvWinUi::Window* host = nullptr;
        qvWinUi::Window* view = nullptr;
        qvMemory::String viewName;
    };
}

TEST_F(EngineViewPanelWineTest, TheRealWindowsResizesReachTheViewOnceAndTheCloseLeavesNothingBehind)
{
    ASSERT_TRUE(started);
    ASSERT_NO_FATAL_FAILURE(placePanel(320, 240));
    ASSERT_EQ(qvEditor::EngineHandler::getInstance()->getWindowCount(), 1u);
    const ViewSize first = viewClientSize();
    ASSERT_GT(first.first, 0u);
    ASSERT_GT(first.second, 0u);
    EXPECT_EQ(ViewSize(unsigned(context()->getWidth()), unsigned(context()->getHeight())), first);
    ASSERT_NO_FATAL_FAILURE(expectTargetsOf(first));
    // What the set-up logged (Wine's compiler refuses some of the editor's programs) is not this test's.
    const size_t setUpLines = log.entries.size();

    // One resize: the context, its back buffer and the targets take the view's new client size.
    resizeHost(400, 300);
    EXPECT_GE(qvEditor::EngineWindowResizeMessage::getInFlight(), 1);
    runTurn();
    const ViewSize grown = viewClientSize();
    EXPECT_GT(grown.first, first.first);
    EXPECT_GT(grown.second, first.second);
    EXPECT_EQ(ViewSize(unsigned(context()->getWidth()), unsigned(context()->getHeight())), grown);
    ASSERT_NE(context()->getBackBuffer(), nullptr);
    EXPECT_EQ(ViewSize(context()->getBackBuffer()->getWidth(), context()->getBackBuffer()->getHeight()), grown);
    ASSERT_NO_FATAL_FAILURE(expectTargetsOf(grown));

    // Five resizes before the next turn, each followed by a probe in the queue: the targets keep their size
    // through the requests of the first four and take the size of the last.
    std::vector<ViewSize> seen;
    const qvMemory::String pickTarget = qvEditor::viewResourceName(viewName, "_PICK_BUFFER");
    for (int step = 1; step <= 5; ++step)
    {
        resizeHost(400 + 20 * step, 300 + 10 * step);
        EXPECT_GE(qvEditor::EngineWindowResizeMessage::getInFlight(), step) << "a request for each resize";
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new PickTargetSizeProbe(pickTarget, seen));
    }
    runTurn();
    const ViewSize last = viewClientSize();
    EXPECT_GT(last.first, grown.first);
    EXPECT_EQ(seen, (std::vector<ViewSize>{grown, grown, grown, grown, last}));
    ASSERT_NO_FATAL_FAILURE(expectTargetsOf(last));
    EXPECT_EQ(ViewSize(unsigned(context()->getWidth()), unsigned(context()->getHeight())), last);

    // Closed: the replies unregister the view and erase its components; the device reports no error, and the
    // renderer logged no error or failure while the view was resized and closed.
    const qvMemory::String root = viewName;
    panel.reset();
    for (int turn = 0; turn < 4; ++turn)
        runTurn();
    EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getWindowCount(), 0u);
    EXPECT_EQ(components()->get(root), nullptr);
    EXPECT_EQ(components()->get(qvEditor::viewResourceName(root, qvEditor::VIEW_WINDOW_SUFFIX)), nullptr);
    EXPECT_EQ(qvGraphics::dx11::currentDevice()->GetDeviceRemovedReason(), S_OK);
    for (size_t line = setUpLines; line < log.entries.size(); ++line)
    {
        const std::string& message = log.entries[line].message;
        EXPECT_TRUE(message.find("rror") == std::string::npos && message.find("ailed") == std::string::npos)
            << log.entries[line].source << ": " << message;
    }
}
