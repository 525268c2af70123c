/*
 * Exercises the hover helpers on a real 20 by 20 popup window whose window procedure is swapped
 * for one that counts WM_MOUSELEAVE. The fixture resets the shared counter, parks the cursor at
 * 1510, 910, inside the window, and drains pending messages before a test begins. One test walks a
 * table of old state and position. The other enters twice, moves the cursor away and waits up to
 * 2000 ms for the leave message.
 */
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include "WinApiTestFixture.h"

using qvWinUi::winApi::enterHover;
using qvWinUi::winApi::followHover;

namespace
{
    int s_leaveMessages = 0;

    LRESULT CALLBACK countingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_MOUSELEAVE)
            ++s_leaveMessages;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    struct HoverTest : ::testing::Test
    {
        void SetUp() override
        {
            s_leaveMessages = 0;
            window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE, 1500, 900, 20, 20,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, window);
            SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(&countingProcedure));
            SetCursorPos(1510, 910);
            qvWinApiTests::pumpPending();
        }

        void TearDown() override { DestroyWindow(window); }

        HWND window = nullptr;
    };
}

TEST_F(HoverTest, StateFollowsTheHotAreaAndOnlyChangesAreReported)
{
    struct Case
    {
        bool hovered;
        bool inside;
        bool changed;
        bool after;
    };
    const Case cases[] = {
        {false, false, false, false},
        {false, true, true, true},
        {true, true, false, true},
        {true, false, true, false},
    };
    for (const Case& c : cases)
    {
        bool hovered = c.hovered;
        EXPECT_EQ(c.changed, followHover(window, hovered, c.inside)) << c.hovered << c.inside;
        EXPECT_EQ(c.after, hovered) << c.hovered << c.inside;
    }
}

TEST_F(HoverTest, EnteringAsksWin32OnceForTheLeaveMessage)
{
    bool hovered = false;
    EXPECT_TRUE(enterHover(window, hovered));
    EXPECT_TRUE(hovered);
    EXPECT_FALSE(enterHover(window, hovered));
    SetCursorPos(0, 0);
    EXPECT_TRUE(qvWinApiTests::pumpUntil([] { return s_leaveMessages > 0; }, 2000));
    // Drains what is still queued after the first leave message, so a second one would be counted
    // before the check for exactly one.
    qvWinApiTests::pumpPending();
    EXPECT_EQ(1, s_leaveMessages);
}
