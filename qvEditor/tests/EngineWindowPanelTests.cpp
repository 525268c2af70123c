// The engine view's panel: its naming, layout and compositor list, its set-up on placement and its
// tear-down on close, through the graphics thread's queue on the null renderer.

#include "GraphTestSupport.h"

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/viewport/EngineWindowInterface.h>

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // Adds the UI system and the engine panel's creator to the graph fixture, and plays both
    // threads' turns on the test's own thread.
    class EngineWindowPanelTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            ASSERT_TRUE(qvWinUi::MainSystem::getInstance()->initialize());
            EngineWindowInterface::registerCreator();
        }

        void TearDown() override
        {
            // The creator and the picking receiver are process-wide, so they are emptied for the
            // next test. The trackers go before the base tear-down, and the UI system, whose
            // component manager holds the panel's parts, goes last.
            InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_ENGINE, {});
            EngineWindowFinalizeMessage::setPickingReceiver({});
            EngineWindowEngineDataTracker::kill();
            EngineWindowUiDataTracker::kill();
            GraphEditorTest::TearDown();
            qvWinUi::MainSystem::kill();
        }

        static qvWinUi::Component* enginePart(EngineWindowInterface& panel, const char* suffix)
        {
            // Parts are named after the panel's root: for a root ENGINE_WINDOW_3 the suffix
            // _UPDATE finds ENGINE_WINDOW_3_UPDATE.
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(
                qvMemory::String(panel.getRoot()->getComponentName()) + suffix);
        }

        void runTurn()
        {
            // The engine side runs first so that its replies reach the UI in the same turn.
            MessageOrchestrator::getInstance()->executeEngineMessages();
            drainUi();
        }
    };
}

TEST_F(EngineWindowPanelTest, PlacingSetsTheViewUpWithTheBasicCompositorAndClosingTearsItDown)
{
    auto* panel = static_cast<EngineWindowInterface*>(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel->getTitle()), "Engine");
    // Copied into a string because the name is still needed after the panel is deleted.
    const std::string name = text(panel->getRoot()->getComponentName());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(name.rfind("ENGINE_WINDOW_", 0), 0u);

    auto* combo = static_cast<qvWinUi::ComboBox*>(enginePart(*panel, "_COMPOSITOR"));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->getEntryPerLabel("EDITOR_BASIC_COMPOSITOR"), nullptr);
    auto* update = static_cast<qvWinUi::CheckBox*>(enginePart(*panel, "_UPDATE"));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isChecked());
    EXPECT_EQ(text(update->getLabel()), "Continuously render");
    EXPECT_EQ(text(enginePart(*panel, "_SCREEN")->getLabel()), "Take screen");

    auto* window = static_cast<qvWinUi::Window*>(enginePart(*panel, "_ENGINE"));
    // The view gets its size before onPlaced starts the set-up.
    window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 40.f, 30.f));
    panel->onPlaced();
    // A second turn handles what the first turn's UI side may have posted back to the engine;
    // closing below does the same.
    runTurn();
    runTurn();
    EXPECT_NE(qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window), nullptr);
    EXPECT_NE(panel->getPickingData(), nullptr);
    ASSERT_NE(combo->getCurrentSelection(), nullptr);
    EXPECT_EQ(text(combo->getCurrentSelection()->getLabel()), "EDITOR_BASIC_COMPOSITOR");

    delete panel;
    runTurn();
    runTurn();
    EXPECT_EQ(qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window), nullptr);
    EXPECT_EQ(EngineWindowUiDataTracker::getInstance()->find(qvMemory::String(name.c_str())), nullptr);

    std::unique_ptr<Interface> next(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    const std::string nextName = text(next->getRoot()->getComponentName());
    // The prefix ENGINE_WINDOW_ has 14 characters, so substr(14) starts at the number. Comparing
    // numbers matters, since as text 10 would sort before 9. The larger number shows that the
    // closed panel's name is not reused.
    EXPECT_GT(std::stoi(nextName.substr(14)), std::stoi(name.substr(14)));
}
