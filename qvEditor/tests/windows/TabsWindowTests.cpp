// The editor's tabs and containers in real Win32 windows: the "+" tab clicked with real mouse input on the
// painted tab strip, and a container closed with its "x" and the real confirmation pop-up, its neighbour's
// window read back with GetWindowRect.

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/log/LogInterface.h>
#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarWinUi/winApi/WinApiTabWindow.h>
#include <QuenvarWinUi/winApi/WinApiToolBar.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
// The UI library's own back-end test helpers: pumping, screen capture, artifacts.
#include <QuenvarWinUi/winApi/tests/WinApiTestFixture.h>

#include <qvEditor/tests/LiveContainers.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
    using qvEditor::CommonWindowInit;
    using qvEditor::InterfaceContainerManipulator;
    using qvEditor::ProjectInterfaceCallbacks;
    using qvWinApiTests::pumpPending;
    using qvWinApiTests::pumpUntil;
    using qvWinUi::winApi::WinApiTabWindow;
    using qvWinUi::winApi::WinApiToolBar;
    using qvWinUi::winApi::WinApiWindow;

    // The cast is unchecked, so pass only components that the Win32 back end made as windows.
    HWND handleOf(qvWinUi::Component* window) { return static_cast<WinApiWindow*>(window)->getWindowHandle(); }

    std::string labelOf(qvWinUi::TabWindow::Tab* tab)
    {
        // Built from pointer and length, so the label needs no terminating zero.
        return std::string(tab->getLabel().getData(), tab->getLabel().getSize());
    }

    // A real click: the cursor moved over the point of the window's client area, then the left button.
    void clickWithInput(HWND window, int x, int y)
    {
        // The point comes in client coordinates, while SetCursorPos takes screen ones, hence the
        // conversion first.
        POINT point = {x, y};
        ClientToScreen(window, &point);
        SetCursorPos(point.x, point.y);
        INPUT inputs[3] = {};
        for (INPUT& input : inputs)
            input.type = INPUT_MOUSE;
        // A relative move of zero, as no offset is set: it makes the system report the mouse at
        // the spot where SetCursorPos left it.
        inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        // The move goes alone and is pumped, so the window has handled the hover before the button
        // goes down.
        SendInput(1, &inputs[0], sizeof(INPUT));
        pumpPending();
        // Press and release are only queued here. The caller must pump afterwards, or nothing
        // reacts to the click.
        SendInput(2, &inputs[1], sizeof(INPUT));
    }

    BOOL CALLBACK findButton(HWND child, LPARAM found)
    {
        // Room for seven characters and the terminator. A longer caption is cut to seven, so it
        // can't be mistaken for "Yes".
        char text[8] = {};
        GetWindowTextA(child, text, sizeof(text));
        if (std::string(text) == "Yes" && IsWindowVisible(child))
        {
            *reinterpret_cast<HWND*>(found) = child;
            // FALSE ends the enumeration at the first match, so a later child can't overwrite the
            // handle.
            return FALSE;
        }
        return TRUE;
    }

    BOOL CALLBACK findYes(HWND window, LPARAM found)
    {
        // The result is read from the handle, not from the return value. EnumChildWindows also
        // visits nested children, so the button may sit at any depth.
        EnumChildWindows(window, &findButton, found);
        return *reinterpret_cast<HWND*>(found) == nullptr;
    }

    // Runs inside the confirmation's own loop: presses its "Yes" button when it shows.
    bool s_answered = false;
    void CALLBACK answerYes(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND yes = nullptr;
        // Only windows of this thread are searched, so a "Yes" button of another program is never
        // pressed.
        EnumThreadWindows(GetCurrentThreadId(), &findYes, LPARAM(&yes));
        // The pop-up isn't up yet: the timer is left running and the next tick looks again.
        if (yes == nullptr)
            return;
        // Stopped before the click is posted, so that no further tick presses the button a second
        // time.
        KillTimer(nullptr, timer);
        s_answered = true;
        // Posted rather than sent: the callback returns first, and the pop-up's loop then delivers
        // the three messages in order. The point is in the button's own client area.
        PostMessageA(yes, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        PostMessageA(yes, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageA(yes, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }

    class TabsWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(system->initialize());
            // Comes before the first tab is made: a new tab's container is expected to be of the
            // log type.
            qvEditor::LogInterface::registerCreator();
            main = system->getComponentManager()->createOrRetrieve("QV_EDITOR_MAIN_WIN", qvWinUi::WINDOW);
            main->setAreaInScreen(qvMaths::Rectangle(60.f, 60.f, 900.f, 560.f));
            // A single cell, so the tab window is the main window's whole content.
            auto* grid = static_cast<qvWinUi::GridLayout*>(main->setLayout(qvWinUi::GRID));
            grid->setGridWidth(1);
            grid->setGridHeight(1);
            tabs = static_cast<WinApiTabWindow*>(system->getComponentManager()->createOrRetrieve("QV_EDITOR_TABS", qvWinUi::TAB_WIN));
            grid->addComponent(tabs, 0, 0, 1, 1, false, true);
            // As the start-up binds them.
            tabs->setTabSwitchCallback([](qvWinUi::TabWindow* window, qvWinUi::TabWindow::Tab* tab, bool before) {
                // Only the call made before a switch is passed on and can refuse it; the call
                // after it just answers true.
                return !before || ProjectInterfaceCallbacks::onTabSwitch(window, tab);
            });
            tabs->setClickCallback([](qvWinUi::Component* window, const qvWinUi::ClickEventData& click) {
                ProjectInterfaceCallbacks::onTabClick(static_cast<qvWinUi::TabWindow*>(window), click);
            });
            // As the start-up: the main window is on the screen before the tabs are made.
            main->loadWithChildren();
            main->setVisibility(true);
            grid->update();
            // The tab gets its ordinary content from createNewTab, then a label of its own, so a
            // test can tell it from one made later, labelled "New Tab".
            CommonWindowInit::createNewTab(tabs, true)->setLabel("Scene", true);
            // Added last, so "+" has index 1 and "Scene" index 0. Both tests rely on these places.
            tabs->addTab("+");
            // Real mouse input goes to whatever window lies under the cursor, and captures read
            // the screen, so the main window must be in front.
            SetForegroundWindow(handleOf(main));
            pumpPending();
        }

        void TearDown() override
        {
            // Messages still queued are handled while the windows and singletons they may reach
            // exist.
            pumpPending();
            // Needs the component manager, so it must come before MainSystem is killed.
            qvEditorTests::destroyLiveContainers(system->getComponentManager());
            // An empty creator takes the place of the one SetUp registered, so it does not carry
            // over to the next test.
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE, {});
            qvEditor::EditorLogger::kill();
            qvEditor::MessageOrchestrator::kill();
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        qvWinUi::Window* tabWindowOf(uint32_t index) const { return tabs->getTabByIndex(index)->getAssociatedWin(); }

        void capture(const char* name)
        {
            // RDW_UPDATENOW paints before the call returns, children included, so the capture
            // doesn't show a stale picture.
            RedrawWindow(handleOf(main), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            pumpPending();
            RECT area;
            GetWindowRect(handleOf(main), &area);
            qvWinApiTests::saveArtifact(qvWinApiTests::captureScreen(area), name);
        }

        qvWinUi::MainSystem* system = nullptr;
        qvWinUi::Component* main = nullptr;
        WinApiTabWindow* tabs = nullptr;
    };

    TEST_F(TabsWindow, ThePlusTabClickedOnTheStripMakesANewTabBeforeIt)
    {
        ASSERT_EQ(tabs->getTabCount(), 2u);
        const int first = static_cast<WinApiTabWindow::WinApiTab*>(tabs->getTabByIndex(0))->getLabelWidth();
        const int plus = static_cast<WinApiTabWindow::WinApiTab*>(tabs->getTabByIndex(1))->getLabelWidth();
        // A width of zero would make the point computed below meaningless.
        ASSERT_GT(first, 0);
        // Tabs follow each other with a gap of two pixels; each is its label and four pixels wide.
        const int left = first + 4 + 2;
        // The middle of the "+" tab. With labels 40 and 10 pixels wide, it starts at 40 + 4 + 2 =
        // 46 and the click lands at 46 + 14 / 2 = 53.
        const int x = left + (plus + 4) / 2;
        const int y = tabs->getStripTextHeight() / 2 + 2;
        // Checks the computed point against the strip's own hit test, so a changed layout fails
        // here and not as a click without effect.
        ASSERT_EQ(tabs->getTabFromPoint(qvMaths::Point(float(x), float(y))), tabs->getTabByIndex(1));

        clickWithInput(tabs->getWindowHandle(), x, y);
        // The queued click is handled inside this pump.
        ASSERT_TRUE(pumpUntil([this] { return tabs->getTabCount() == 3u; }));
        EXPECT_EQ(labelOf(tabs->getTabByIndex(0)), "Scene");
        EXPECT_EQ(labelOf(tabs->getTabByIndex(1)), "New Tab");
        EXPECT_EQ(labelOf(tabs->getTabByIndex(2)), "+");
        EXPECT_EQ(tabs->getActiveTab(), tabs->getTabByIndex(1));
        InterfaceContainerManipulator* container = InterfaceContainerManipulator::of(tabWindowOf(1)->getChild(0));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getType(), qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);
        pumpPending();
        // IsWindowVisible also requires every parent to be visible, so this covers the chain up to
        // the main window.
        EXPECT_TRUE(IsWindowVisible(handleOf(tabWindowOf(1))));
        EXPECT_TRUE(IsWindowVisible(handleOf(container->getContainer())));
        capture("editorNewTab");
    }

    TEST_F(TabsWindow, AContainerClosedWithItsCrossLeavesItsCellsToItsNeighbour)
    {
        qvWinUi::Window* window = tabWindowOf(0);
        InterfaceContainerManipulator* kept = InterfaceContainerManipulator::of(window->getChild(0));
        ASSERT_NE(kept, nullptr);
        // A second container to the right of the first, as its title menu's "Add container right" does.
        const qvMaths::Rectangle area = kept->getContainer()->getAreaInParent();
        // A point just past the right edge picks the place: an area at (0, 0) and 400 wide gives
        // (402, 10).
        CommonWindowInit::insertContainerAt(window, qvMaths::Point(area.x + area.width + 2.f, area.y + 10.f));
        InterfaceContainerManipulator* closed = InterfaceContainerManipulator::of(window->getChild(1));
        ASSERT_NE(closed, nullptr);
        closed->setAs(qvEditor::INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);
        pumpPending();

        RECT keptBefore;
        RECT closedBefore;
        // Both rectangles are taken now, in screen coordinates, because the closed container's
        // window can't be asked later.
        GetWindowRect(handleOf(kept->getContainer()), &keptBefore);
        GetWindowRect(handleOf(closed->getContainer()), &closedBefore);
        ASSERT_LT(keptBefore.right, closedBefore.left);
        ASSERT_TRUE(IsWindowVisible(handleOf(kept->getContainer())));
        ASSERT_TRUE(IsWindowVisible(handleOf(closed->getContainer())));
        capture("editorTwoContainers");

        auto* bar = static_cast<WinApiToolBar*>(closed->getRightBar());
        auto* cross = static_cast<qvWinUi::winApi::WinApiToolBarItem*>(bar->getItem(0));
        // The middle of the cross: an item starting at 100 and 16 wide gives 108.
        const int x = int(bar->itemStart(0) + cross->getWidth() / 2.f);
        const int y = int(bar->getHeight() / 2.f);
        // The flag is static and keeps its value between tests, so it is reset before each use.
        s_answered = false;
        // Started before the click, because the confirmation's loop holds up the test's own code
        // until it is answered. Without a window, the timer's ticks are dispatched by whichever
        // loop runs on this thread.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &answerYes);
        clickWithInput(bar->getWindowHandle(), x, y);
        // The closed container's manipulator must not be used from here on.
        const bool closedNow = pumpUntil([window] { return window->getChild(1) == nullptr; });
        // If the pop-up never showed, the timer is still running and would tick into later tests.
        KillTimer(nullptr, timer);
        ASSERT_TRUE(s_answered);
        ASSERT_TRUE(closedNow);

        pumpPending();
        RECT keptAfter;
        GetWindowRect(handleOf(kept->getContainer()), &keptAfter);
        EXPECT_EQ(keptAfter.left, keptBefore.left);
        EXPECT_EQ(keptAfter.top, keptBefore.top);
        EXPECT_EQ(keptAfter.bottom, keptBefore.bottom);
        // The kept window grows over the gap and the freed cells: 0 to 400 beside 404 to 800
        // becomes 0 to 800.
        EXPECT_EQ(keptAfter.right, closedBefore.right);
        EXPECT_TRUE(IsWindowVisible(handleOf(kept->getContainer())));
        qvWinUi::GridLayout* grid = static_cast<qvWinUi::GridLayout*>(window->getLayout());
        // The grid must lose the emptied column too, not just stretch the window over it.
        EXPECT_EQ(grid->getGridWidth(), 1u);
        capture("editorContainerClosed");
    }
}
