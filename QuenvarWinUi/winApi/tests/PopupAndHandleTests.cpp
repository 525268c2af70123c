/*
 * Tests popups that run their own message loop, the placement of popups, and the handle that
 * resizes grid columns. Notificator::popup does not return until its popup has ended, so a test
 * sets timers first and lets their callbacks act from inside that loop. The callbacks and the
 * tests share s_script, which says what to do and records what was found. A second, 10 second
 * timer posts a press outside so that a popup that was not answered cannot hang the run. The grid
 * test needs no loop and sends its drag straight to the handle.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/Notificator.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/winApi/WinApiLayoutResizeHandle.h>
#include <QuenvarWinUi/winApi/WinApiNotificator.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <string>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    // What the timers do while a popup's own loop runs.
    struct PopupScript
    {
        // Receives the press that counts as outside the popup. The fixture sets it to the host
        // window.
        HWND outside = nullptr;
        bool clickNo = false;
        bool popupSeen = false;
        // Kept after the popup has ended, so a test can check that the window was destroyed.
        HWND popupWindow = nullptr;
    };
    // A timer callback has no parameter for user data, so the script has to be reachable from file
    // scope.
    PopupScript s_script;

    // Stores the first button labelled "No" through found, which carries the address of an HWND.
    // Returning FALSE ends the enumeration, and the caller's handle stays null when nothing
    // matches. Both text and class must match, so a static text reading "No" is passed over.
    BOOL CALLBACK findNoButton(HWND child, LPARAM found)
    {
        // Longer texts are cut to 7 characters, which cannot make them equal to "No".
        char text[8] = {};
        GetWindowTextA(child, text, sizeof(text));
        char className[16] = {};
        GetClassNameA(child, className, sizeof(className));
        if (std::string(text) == "No" && lstrcmpiA(className, "BUTTON") == 0)
        {
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        }
        return TRUE;
    }

    // Recognises the popup by its content: a visible top-level window with a "No" button somewhere
    // below it. The host window has no such button and is passed over.
    BOOL CALLBACK findPopup(HWND window, LPARAM found)
    {
        HWND no = nullptr;
        EnumChildWindows(window, &findNoButton, LPARAM(&no));
        if (no != nullptr && IsWindowVisible(window))
        {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    // Runs inside the popup's loop, when that loop dispatches the timer message. It either clicks
    // "No" or presses outside, depending on clickNo. If no popup is found it also presses outside,
    // and popupSeen stays false for the test to report.
    void CALLBACK answerPopup(HWND, UINT, UINT_PTR timer, DWORD)
    {
        // Timers repeat until they are killed, and a second run would post another answer.
        KillTimer(nullptr, timer);
        HWND popup = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &findPopup, LPARAM(&popup));
        s_script.popupSeen = popup != nullptr;
        s_script.popupWindow = popup;
        if (popup != nullptr && s_script.clickNo)
        {
            // Paints the popup and its child windows before the capture, which would otherwise
            // miss whatever had not been drawn yet.
            RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            RECT area = {};
            GetWindowRect(popup, &area);
            saveArtifact(captureScreen(area), "yesNoPopup");
            HWND no = nullptr;
            EnumChildWindows(popup, &findNoButton, LPARAM(&no));
            // Posted and not sent, so the clicks are handled by the popup's loop after this
            // callback has returned. The move comes first, as it would with a real mouse.
            PostMessageA(no, WM_MOUSEMOVE, 0, MAKELPARAM(25, 12));
            PostMessageA(no, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 12));
            PostMessageA(no, WM_LBUTTONUP, 0, MAKELPARAM(25, 12));
            return;
        }
        PostMessageA(s_script.outside, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    }

    // Ends a popup that nothing else ended.
    void CALLBACK endPopup(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        PostMessageA(s_script.outside, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    }

    class PopupTest : public WinApiTest
    {
    protected:
        void SetUp() override
        {
            WinApiTest::SetUp();
            host = create<WinApiWindow>("popupHost", WINDOW);
            host->setAreaInScreen(qvMaths::Rectangle(100, 100, 400, 300));
            host->load();
            pumpPending();
            s_script = PopupScript();
            s_script.outside = host->getWindowHandle();
        }

        // Shows the popup and blocks until it has been answered or dismissed. The outcome is read
        // from the two counters and from s_script, as the return value is a constant. The counters
        // are added to and not reset, so they carry over from one call to the next.
        int runYesNo(bool clickNo, int& yes, int& no)
        {
            s_script.clickNo = clickNo;
            PopupYesNoDescriptor descriptor;
            descriptor.text = "Delete the selected material?";
            descriptor.onYes = [&]() { ++yes; };
            descriptor.onNo = [&]() { ++no; };
            NotificationPositionDescriptor position;
            position.relativeTo = host;
            position.targetAnchor = TOP_LEFT;
            position.popupAnchor = TOP_LEFT;
            // Both timers must exist before popup is called, since nothing after that call runs
            // until the popup has ended. The answer comes after about 50 ms.
            const UINT_PTR answer = SetTimer(nullptr, 0, 50, &answerPopup);
            const UINT_PTR guard = SetTimer(nullptr, 0, 10000, &endPopup);
            Notificator::popup(position, descriptor);
            // Stops a timer that has not fired, above all the guard, which could otherwise post a
            // press into a later test.
            KillTimer(nullptr, answer);
            KillTimer(nullptr, guard);
            return 0;
        }

        WinApiWindow* host = nullptr;
    };
}

TEST_F(PopupTest, NoButtonAnswersOnceAndAPressOutsideAnswersNothing)
{
    int yes = 0;
    int no = 0;
    runYesNo(true, yes, no);
    EXPECT_TRUE(s_script.popupSeen);
    EXPECT_EQ(1, no);
    EXPECT_EQ(0, yes);
    EXPECT_FALSE(IsWindow(s_script.popupWindow));

    runYesNo(false, yes, no);
    EXPECT_TRUE(s_script.popupSeen);
    // Still 1 from the first run: the press outside has added to neither counter.
    EXPECT_EQ(1, no);
    EXPECT_EQ(0, yes);
}

TEST_F(PopupTest, PopupPlacementAndRefusedCustomComponents)
{
    NotificationPositionDescriptor position;
    position.targetAnchor = BOTTOM_RIGHT;
    // Without a component to relate to, the target is the screen itself, so the bottom right
    // anchor of a 1920 by 1080 screen gives the point 1920, 1080.
    const qvMaths::Point corner = WinApiNotificator::computeTargetPoint(position);
    EXPECT_EQ(float(GetSystemMetrics(SM_CXSCREEN)), corner.x);
    EXPECT_EQ(float(GetSystemMetrics(SM_CYSCREEN)), corner.y);
    // The offset moves the anchor of the popup onto the target. For a popup of 200 by 36, the
    // bottom right anchor needs the full size back, and the left one half the height, 36 / 2 = 18.
    EXPECT_TRUE(samePoint(WinApiNotificator::computePopupOffset(BOTTOM_RIGHT, qvMaths::Point(200.f, 36.f)), -200.f, -36.f));
    EXPECT_TRUE(samePoint(WinApiNotificator::computePopupOffset(LEFT, qvMaths::Point(200.f, 36.f)), 0.f, -18.f));

    // Both refused calls have to return at once. No timer is set here that could end a loop.
    Notificator::popup(position, PopupCustomDescriptor());
    EXPECT_TRUE(logged("Custom component given is nullptr. Aborting.", "Notificator"));
    auto* child = create<WinApiWindow>("owned", WINDOW);
    host->addChild(child, false);
    PopupCustomDescriptor custom;
    custom.component = child;
    Notificator::popup(position, custom);
    EXPECT_TRUE(logged("Custom component given named 'owned' already has a parent component ('popupHost'). This is "
                       "not supported, the component should be a free component. Aborting.",
                       "Notificator"));
}

TEST_F(PopupTest, HidingTheCustomComponentEndsItsPopup)
{
    auto* panel = create<WinApiWindow>("custom", WINDOW);
    panel->setAreaInScreen(qvMaths::Rectangle(0, 0, 120, 60));
    PopupCustomDescriptor custom;
    custom.component = panel;
    bool shown = false;
    // By the time this callback runs, the popup must have initialized the panel and put it under a
    // parent. The checks at the end of the test show that both are undone afterwards.
    custom.onShown = [&]() {
        shown = true;
        EXPECT_TRUE(panel->isInitialized());
        EXPECT_NE(nullptr, panel->getParentComponent());
    };
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, &endPopup);
    // The visibility callback ends the loop; a timer hides the panel once the loop runs.
    struct Hide
    {
        static void CALLBACK now(HWND, UINT, UINT_PTR timer, DWORD)
        {
            KillTimer(nullptr, timer);
            // The callback cannot capture the panel, so it finds it by name. The name must match
            // the one given at creation.
            if (Component* hidden = MainSystem::getInstance()->getComponentManager()->get("custom"))
                hidden->setVisibility(false);
        }
    };
    const UINT_PTR hide = SetTimer(nullptr, 0, 50, &Hide::now);
    NotificationPositionDescriptor position;
    Notificator::popup(position, custom);
    KillTimer(nullptr, guard);
    KillTimer(nullptr, hide);
    EXPECT_TRUE(shown);
    EXPECT_EQ(nullptr, panel->getParentComponent());
    EXPECT_FALSE(panel->isInitialized());
}

TEST_F(PopupTest, DraggingAGridHandleMovesWeightAcrossTheEdge)
{
    auto* panel = create<WinApiWindow>("gridPanel", WINDOW);
    panel->setAreaInScreen(qvMaths::Rectangle(300, 300, 200, 100));
    auto* grid = static_cast<GridLayout*>(panel->setLayout(GRID));
    grid->setGridWidth(2);
    grid->setGridHeight(1);
    grid->setWeightCol(0, 0.5f);
    grid->setWeightCol(1, 0.5f);
    auto* left = create<WinApiWindow>("leftCell", WINDOW);
    auto* right = create<WinApiWindow>("rightCell", WINDOW);
    grid->addComponent(left, 0, 0, 1, 1, true, false);
    grid->addComponent(right, 1, 0, 1, 1, false, true);
    panel->setVisibility(true);
    pumpPending();
    EXPECT_FLOAT_EQ(0.5f, grid->getWeightCol(0));
    auto* handle = dynamic_cast<WinApiLayoutResizeHandle*>(grid->getPlacement(left)->resizeHandles[1]);
    // The handle that the two columns share. The cast also fails on null, so a missing handle ends
    // the test here.
    ASSERT_NE(nullptr, handle);
    ASSERT_TRUE(handle->isLoaded());
    EXPECT_TRUE(IsWindowVisible(handle->getWindowHandle()));
    EXPECT_EQ(panel->getWindowHandle(), GetParent(handle->getWindowHandle()));
    HWND hwnd = handle->getWindowHandle();
    // Sent and not posted, so the handle has finished with each message before the next check.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
    EXPECT_TRUE(handle->isDragging());
    EXPECT_EQ(hwnd, GetCapture());
    // 10 pixels right and 3 down: only the move along the axis counts.
    SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 13));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(11, 13));
    EXPECT_FALSE(handle->isDragging());
    // The pointer went from x 1 to 11, and 10 of the panel's 200 pixels are 0.05 of its width. The
    // left column gains that share and the right one loses it, which keeps the sum at 1.
    EXPECT_NEAR(0.55f, grid->getWeightCol(0), 1e-5f);
    EXPECT_NEAR(0.45f, grid->getWeightCol(1), 1e-5f);
    // A move without the button held reports nothing.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 13));
    EXPECT_NEAR(0.55f, grid->getWeightCol(0), 1e-5f);
    EXPECT_EQ(LRESULT(1), SendMessageA(hwnd, WM_SETCURSOR, WPARAM(hwnd), HTCLIENT));
    // Loading a system cursor again yields the same shared handle, so comparing handles is enough.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32644)), GetCursor());
}
