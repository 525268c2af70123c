// The engine view's panel: its naming, layout and compositor list, its set-up on placement and its
// tear-down on close, through the graphics thread's queue on the null renderer.

#include <qvEditor/tests/EditorLayoutTestSupport.h>
#include <qvEditor/tests/graph/GraphTestSupport.h>

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/compositors/CompositorUiData.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/AxisControlMouseHandler.h>
#include <qvEditor/viewport/FreeCamMouseHandler.h>
#include <qvEditor/viewport/SwitchInputControllerMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/viewport/EngineWindowInterface.h>

#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // The tests play both threads on one: a turn runs the queued engine messages and then the UI
    // queue, so a request and its reply land in a fixed order. Panels come from the creator that
    // SetUp registers, and their parts are looked up in the UI system by the root's name and a
    // suffix. Compositor records, view records and the input state live in singletons that outlast
    // a panel, which is why TearDown has to empty them. The cursor wrap test at the end is plain
    // arithmetic on points and uses no fixture.
    class EngineWindowPanelTest : public GraphEditorTest
    {
    protected:
        // A fatal assertion here returns from SetUp at once, and gtest then skips the test body
        // but still runs TearDown.
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            ASSERT_TRUE(qvWinUi::MainSystem::getInstance()->initialize());
            createEditorEngineObjects();
            EngineWindowInterface::registerCreator();
        }

        // The creator and the picking receiver are static hooks, so they are emptied by hand or
        // they would reach into the next test. The UI system goes last because the steps before it
        // may still hold its components.
        void TearDown() override
        {
            destroyDeviceHandlers();
            InputTracker::kill();
            CompositorUiDataTracker::kill();
            InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_ENGINE, {});
            EngineWindowFinalizeMessage::setPickingReceiver({});
            EngineWindowEngineDataTracker::kill();
            EngineWindowUiDataTracker::kill();
            GraphEditorTest::TearDown();
            qvWinUi::MainSystem::kill();
        }

        // The root's name is the key to the parts: a panel named ENGINE_WINDOW_3 has its check box
        // at ENGINE_WINDOW_3_UPDATE. Callers cast the result statically, so the suffix must belong
        // to a component of the type they cast to.
        static qvWinUi::Component* enginePart(EngineWindowInterface& panel, const char* suffix)
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(
                qvMemory::String(panel.getRoot()->getComponentName()) + suffix);
        }

        // Cuts off the 14 characters of the prefix and reads the digits, so ENGINE_WINDOW_7 gives
        // 7. A name without digits after the prefix makes std::stoi throw.
        static int viewNumber(const Interface& panel)
        {
            return std::stoi(text(panel.getRoot()->getComponentName()).substr(std::string("ENGINE_WINDOW_").size()));
        }

        // The tracker takes ownership of the record. Listening panels change their lists within
        // this call, so no turn is needed before checking them.
        static void addCompositorRecord(const char* name)
        {
            auto record = std::make_unique<CompositorUiData>();
            record->name = name;
            CompositorUiDataTracker::getInstance()->add(std::move(record));
        }

        // Nothing selected gives an empty string, so the result can be compared without a null
        // check.
        static std::string selectedIn(qvWinUi::ComboBox* combo)
        {
            return combo->getCurrentSelection() != nullptr ? text(combo->getCurrentSelection()->getLabel()) : std::string();
        }

        // Engine messages go first so that their replies are handled in the same turn. A message
        // that such a reply posts to the engine waits for the next turn, which is why set-up and
        // close run two.
        void runTurn()
        {
            MessageOrchestrator::getInstance()->executeEngineMessages();
            drainUi();
        }
    };
}

TEST_F(EngineWindowPanelTest, PlacingSetsTheViewUpWithTheBasicCompositorAndClosingTearsItDown)
{
    // The test owns this raw pointer and deletes it itself further down, since the deletion is one
    // of the steps under test.
    auto* panel = static_cast<EngineWindowInterface*>(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel->getTitle()), "Engine");
    // Copied into a string of the test's own, because it is used to look for the view's record
    // after the panel is gone.
    const std::string name = text(panel->getRoot()->getComponentName());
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
    // The area is set before placement, while the panel stands in no layout that would size its
    // window.
    window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 40.f, 30.f));
    // Shown before the set-up: the first change's reply must select the basic compositor again.
    addCompositorRecord("SHADOWS");
    combo->setSelectedEntryPerLabel("SHADOWS");
    // Without this guard the last check of the selection could pass on a list whose selection had
    // never moved.
    ASSERT_EQ(selectedIn(combo), "SHADOWS");
    panel->onPlaced();
    // The first turn makes the view's context and hands over its picking data; the second runs the
    // compositor change that the set-up posts, and its reply.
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
    // 14 is the length of ENGINE_WINDOW_, so only the numbers are compared. As strings, 10 would
    // sort before 9.
    EXPECT_GT(std::stoi(nextName.substr(14)), std::stoi(name.substr(14)));
}

TEST_F(EngineWindowPanelTest, PanelsNumberOnwardsLayOutTheirRowsAndKeepTheCompositorListInStep)
{
    // Added before any panel exists, so the lists must pick it up when they are built. The BLOOM
    // record further down covers the other order.
    addCompositorRecord("SHADOWS");
    std::unique_ptr<Interface> first(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    std::unique_ptr<Interface> second(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    EXPECT_EQ(viewNumber(*second), viewNumber(*first) + 1);
    // Read now because the panel is destroyed on the next line. If the first panel is 5, the
    // second is 6 and the third must be 7, although 6 is free again.
    const int closed = viewNumber(*second);
    second.reset();
    std::unique_ptr<Interface> third(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    EXPECT_EQ(viewNumber(*third), closed + 1) << "a closed panel's number is never used again";

    auto& panel = static_cast<EngineWindowInterface&>(*first);
    auto* grid = static_cast<qvWinUi::GridLayout*>(panel.getRoot()->getLayout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getGridWidth(), 3u);
    EXPECT_EQ(grid->getGridHeight(), 2u);
    EXPECT_EQ(grid->getFixedSizeRow(1), 27.f);
    // Cells are column, row, columns spanned and rows spanned: the view takes all three columns of
    // row 0, and the three controls take one column each of row 1.
    const struct
    {
        const char* suffix;
        qvMaths::Rectangle cells;
    } placements[] = {{"_ENGINE", {0.f, 0.f, 3.f, 1.f}},
                      {"_UPDATE", {0.f, 1.f, 1.f, 1.f}},
                      {"_SCREEN", {1.f, 1.f, 1.f, 1.f}},
                      {"_COMPOSITOR", {2.f, 1.f, 1.f, 1.f}}};
    for (const auto& placement : placements)
    {
        const qvMaths::Rectangle cells = grid->getComponentCellCoverage(enginePart(panel, placement.suffix));
        EXPECT_EQ(cells.x, placement.cells.x) << placement.suffix;
        EXPECT_EQ(cells.y, placement.cells.y) << placement.suffix;
        EXPECT_EQ(cells.width, placement.cells.width) << placement.suffix;
        EXPECT_EQ(cells.height, placement.cells.height) << placement.suffix;
    }

    auto* combo = static_cast<qvWinUi::ComboBox*>(enginePart(panel, "_COMPOSITOR"));
    auto* otherCombo = static_cast<qvWinUi::ComboBox*>(enginePart(static_cast<EngineWindowInterface&>(*third), "_COMPOSITOR"));
    // One entry for SHADOWS and one for the basic compositor, which is listed without a record in
    // the tracker and so survives the clear at the end.
    EXPECT_EQ(combo->getEntryCount(), 2u);
    ASSERT_NE(combo->getEntryPerLabel("EDITOR_BASIC_COMPOSITOR"), nullptr);
    EXPECT_EQ(combo->getEntryPerLabel("EDITOR_BASIC_COMPOSITOR")->getAttachedData(), nullptr);
    EXPECT_NE(combo->getEntryPerLabel("SHADOWS"), nullptr);

    // The first view shows SHADOWS; erasing it selects the basic compositor there and only there.
    auto record = std::make_unique<EngineWindowUiData>();
    // The record is made by hand because this panel is never placed, and it is the set-up that
    // makes one. Its name must equal the root's name, which ties it to this panel.
    record->name = panel.getRoot()->getComponentName();
    record->compositorName = "SHADOWS";
    // Taken before the move; the tracker owns the record afterwards, and the pointer holds while
    // the record stays there.
    EngineWindowUiData* shown = record.get();
    EngineWindowUiDataTracker::getInstance()->add(std::move(record));
    EngineWindowUiDataTracker::getInstance()->notifyUpdated(shown->name);
    EXPECT_EQ(selectedIn(combo), "SHADOWS");
    const std::string otherSelection = selectedIn(otherCombo);
    CompositorUiDataTracker::getInstance()->erase("SHADOWS");
    EXPECT_EQ(combo->getEntryPerLabel("SHADOWS"), nullptr);
    EXPECT_EQ(otherCombo->getEntryPerLabel("SHADOWS"), nullptr);
    EXPECT_EQ(selectedIn(combo), "EDITOR_BASIC_COMPOSITOR");
    EXPECT_EQ(selectedIn(otherCombo), otherSelection);

    // A view told to show a compositor the list does not hold yet (a project's load) selects it once listed.
    shown->compositorName = "BLOOM";
    // The list has no BLOOM yet, so the wish can only wait in the record until the entry arrives.
    EngineWindowUiDataTracker::getInstance()->notifyUpdated(shown->name);
    addCompositorRecord("BLOOM");
    EXPECT_EQ(selectedIn(combo), "BLOOM");
    EXPECT_EQ(selectedIn(otherCombo), otherSelection);
    EXPECT_NE(otherCombo->getEntryPerLabel("BLOOM"), nullptr);
    CompositorUiDataTracker::getInstance()->clear();
    EXPECT_EQ(combo->getEntryCount(), 1u);
    EXPECT_NE(combo->getEntryPerLabel("EDITOR_BASIC_COMPOSITOR"), nullptr);
}

TEST_F(EngineWindowPanelTest, PressesSwitchTheCameraOrGizmoAndAnyReleaseStopsThem)
{
    std::unique_ptr<Interface> owner(InterfaceCreators::create(INTERFACE_CONTAINER_TYPE_ENGINE));
    auto& panel = static_cast<EngineWindowInterface&>(*owner);
    auto* window = static_cast<qvWinUi::Window*>(enginePart(panel, "_ENGINE"));
    window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 40.f, 30.f));
    panel.onPlaced();
    runTurn();
    runTurn();
    InputTracker* tracker = InputTracker::getInstance();
    // Calls the window's callback directly instead of sending real input, then runs a turn so that
    // a switch sent through the queues has landed before the checks.
    auto click = [&](int32_t button, bool pressed) {
        qvWinUi::ClickEventData event;
        event.position = qvMaths::Point(12.7f, 9.2f);
        event.button = button;
        event.pressed = pressed;
        window->getClickCallback()(window, event);
        runTurn();
    };

    click(2, true);
    EXPECT_TRUE(panel.isMouseCaptured());
    EXPECT_EQ(tracker->mouseHandler, FreeCamMouseHandler::getInstance());
    click(2, false);
    EXPECT_FALSE(panel.isMouseCaptured());
    EXPECT_EQ(tracker->mouseHandler, nullptr);
    click(1, true);
    EXPECT_EQ(tracker->mouseHandler, AxisControlMouseHandler::getInstance());
    // Pressed while button 1 is still down, so the gizmo's handler must stay.
    click(16, true);
    EXPECT_EQ(tracker->mouseHandler, AxisControlMouseHandler::getInstance()) << "a middle press changes nothing";
    // Button 1 has not been released, yet this release of another button ends the gizmo's hold.
    click(16, false);
    EXPECT_EQ(tracker->mouseHandler, nullptr);
    EXPECT_EQ(tracker->activeRenderContext, nullptr);
}

TEST_F(EngineWindowPanelTest, AViewReplacedInItsContainerIsHiddenAtOnceAndErasedWithTheUnregisterReply)
{
    InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
    container->getContainer()->setVisibility(true);
    container->setAs(INTERFACE_CONTAINER_TYPE_ENGINE);
    runTurn();
    runTurn();
    qvWinUi::Component* view = container->getPanel()->getRoot();
    // A copy, since the component that owns the name is erased before the last lookup.
    const qvMemory::String name(view->getComponentName());
    // Makes the later check for a hidden view mean something: the view must have been visible
    // first.
    ASSERT_TRUE(view->getVisibility());

    // Any panel of another type will do as the replacement; this one needs no engine set-up.
    InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_BUFFER,
                                       [] { return new JournalPanel("after the engine view"); });
    container->setAs(INTERFACE_CONTAINER_TYPE_BUFFER);
    qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
    // The graphics thread may still draw into the view: its tree stays, in the cell the new panel shares,
    // where a shown tree would take the clicks meant for that panel.
    ASSERT_EQ(components->get(name), view);
    EXPECT_FALSE(view->getVisibility());
    EXPECT_TRUE(container->getPanel()->getRoot()->getVisibility());

    runTurn();
    runTurn();
    EXPECT_EQ(components->get(name), nullptr);
    // TearDown empties only the engine type's creator, so this one is removed here.
    InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_BUFFER, {});
    delete container;
}

TEST(EngineWindowCursorWrap, LeavingOneSideComesBackInAtTheOther)
{
    // With the window at (100, 50), the inner box runs from 101 to 138 across and from 51 to 78
    // down. A cursor outside it moves by one box width or height, so 140 becomes 140 - 37 = 103.
    const qvMaths::Point window(100.f, 50.f);
    // Client 40 x 30: the inner box starts one pixel in and is 37 x 27.
    EXPECT_EQ(wrapCursorInView({140.f, 60.f}, window, 40.f, 30.f).x, 103.f);
    // 100 lies left of 101, so the box width is added: 100 + 37 = 137.
    EXPECT_EQ(wrapCursorInView({100.f, 60.f}, window, 40.f, 30.f).x, 137.f);
    // 80 lies below 78, so the height is taken off: 80 - 27 = 53. The 60 of the next case is
    // inside and stays.
    EXPECT_EQ(wrapCursorInView({120.f, 80.f}, window, 40.f, 30.f).y, 53.f);
    EXPECT_EQ(wrapCursorInView({120.f, 60.f}, window, 40.f, 30.f).y, 60.f);
    // A client width of 2 would leave a box of 2 - 3 = -1, so a width of 1 is used: 99 + 1 = 100.
    EXPECT_EQ(wrapCursorInView({99.f, 60.f}, window, 2.f, 2.f).x, 100.f) << "a tiny window still wraps by one";
}
