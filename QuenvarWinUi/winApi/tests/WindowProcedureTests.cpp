/*
 * Sends events and raw messages to a live window and checks which callback, component or default
 * procedure answers. ProcedureTest loads one top-level window; the tests drive it through
 * simulateEvent or SendMessageA and look at the results without pumping, so the callbacks have to
 * run before those calls return. AnsweringChild stands for a control whose answer can be
 * recognised, Windowless for a component with no handle. The later tests call the component
 * utilities directly and compare them with what the system reports.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    // An owner-drawn child whose handler answers every message with its own value, so that a test sees
    // whose answer a forwarded notification returns.
    class AnsweringChild : public Component, public WinApiControl
    {
    public:
        // Routing is set up after CreateWindowExA returns, so the messages sent during creation
        // never reach handleMessage and the handled list starts empty. The counts in the tests
        // rely on that.
        AnsweringChild(MainSystem* system, HWND parent) : Component(system)
        {
            _componentType = BUTTON;
            _hwnd = CreateWindowExA(0, "BUTTON", "child", WS_CHILD | BS_OWNERDRAW, 0, 0, 20, 20, parent, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
            routeToComponent(_hwnd, this);
            _loaded = true;
        }
        // The window is destroyed in the destructor body, while the handled list and the
        // overridden handleMessage still exist for messages sent by the destruction.
        ~AnsweringChild() override { DestroyWindow(_hwnd); }
        LRESULT handleMessage(HWND, UINT message, WPARAM, LPARAM) override
        {
            // The order of arrival is kept, so a test can tell which message was forwarded and
            // which was left out.
            handled.push_back(message);
            return 77;
        }
        std::vector<UINT> handled;
    };

    // A component of a type that never has a window.
    class Windowless : public Component
    {
    public:
        explicit Windowless(MainSystem* system) : Component(system) { _componentType = FILE_EXPLORER; }
    };

    class ProcedureTest : public WinApiTest
    {
    protected:
        void SetUp() override
        {
            WinApiTest::SetUp();
            window = create<WinApiWindow>("procedure", WINDOW);
            // The client origin at (200, 200) is what the coordinate test further down builds its
            // expected values on.
            window->setAreaInScreen(qvMaths::Rectangle(200, 200, 300, 200));
            window->load();
            pumpPending();
        }
        WinApiWindow* window = nullptr;
    };
}

TEST_F(ProcedureTest, SimulatedClicksReachTheClickCallbackWithButtonAndState)
{
    std::vector<ClickEventData> clicks;
    window->setClickCallback([&](Component* component, const ClickEventData& click) {
        EXPECT_EQ(window, component);
        clicks.push_back(click);
    });
    struct Case
    {
        int32_t button;
        bool pressed;
    };
    // The mix of pressed and released states shows that each button value comes back unchanged,
    // together with its own state.
    const Case cases[] = {{2, true}, {2, false}, {16, true}, {32, true}, {64, false}, {1, true}};
    for (const Case& c : cases)
    {
        ClickEventData click;
        click.position = qvMaths::Point(12.f, 34.f);
        click.button = c.button;
        click.pressed = c.pressed;
        window->simulateEvent(InputDescriptor(click));
    }
    // A fatal check, because the loop below indexes the cases by the number of recorded clicks.
    ASSERT_EQ(std::size(cases), clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i)
    {
        EXPECT_EQ(cases[i].button, clicks[i].button) << i;
        EXPECT_EQ(cases[i].pressed, clicks[i].pressed) << i;
        EXPECT_TRUE(samePoint(clicks[i].position, 12.f, 34.f)) << i;
    }
}

TEST_F(ProcedureTest, WheelNotchTowardTheUserIsMinusOneInClientCoordinates)
{
    std::vector<WheelEventData> wheels;
    window->setWheelCallback([&](Component*, const WheelEventData& wheel) { wheels.push_back(wheel); });
    WheelEventData wheel;
    wheel.position = qvMaths::Point(40.f, 25.f);
    wheel.delta = -1.f;
    wheel.controlDown = true;
    window->simulateEvent(InputDescriptor(wheel));
    wheel.delta = 0.5f;
    wheel.controlDown = false;
    wheel.shiftDown = true;
    window->simulateEvent(InputDescriptor(wheel));
    ASSERT_EQ(2u, wheels.size());
    // The sign and the fraction both have to survive: -1 for a whole notch, 0.5 for half of one.
    EXPECT_EQ(-1.f, wheels[0].delta);
    EXPECT_TRUE(samePoint(wheels[0].position, 40.f, 25.f));
    EXPECT_TRUE(wheels[0].controlDown);
    EXPECT_FALSE(wheels[0].shiftDown);
    EXPECT_EQ(0.5f, wheels[1].delta);
    EXPECT_TRUE(wheels[1].shiftDown);

    // A real message carries the screen point.
    POINT screen = {40, 25};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, so the client
    // point (40, 25) is converted first and the callback has to convert it back.
    ClientToScreen(window->getWindowHandle(), &screen);
    // The high word holds the signed distance. One notch is 120 units, so -120 has to arrive as
    // -120 / 120 = -1.
    SendMessageA(window->getWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))),
                 MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(3u, wheels.size());
    EXPECT_TRUE(samePoint(wheels[2].position, 40.f, 25.f));
    EXPECT_EQ(-1.f, wheels[2].delta);
}

TEST_F(ProcedureTest, KeysGoToTheComponentOrTheGlobalCallback)
{
    std::vector<std::pair<Component*, KeyEventData>> keys;
    // The window has no key callback of its own yet, so both events fall through to this global
    // one.
    system->getInputSystem()->setKeyCallback(
        [&](Component* component, const KeyEventData& key) { keys.push_back({component, key}); });
    KeyEventData key;
    key.keyCode = 'A';
    key.pressed = true;
    window->simulateEvent(InputDescriptor(key));
    key.pressed = false;
    window->simulateEvent(InputDescriptor(key));
    // Character and system-key messages call no key callback.
    SendMessageA(window->getWindowHandle(), WM_CHAR, 'a', 0);
    SendMessageA(window->getWindowHandle(), WM_SYSKEYDOWN, VK_MENU, 0);
    // Still two entries: the character and system-key messages above added none.
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(window, keys[0].first);
    EXPECT_EQ(uint32_t('A'), keys[0].second.keyCode);
    EXPECT_TRUE(keys[0].second.pressed);
    EXPECT_FALSE(keys[1].second.pressed);

    // With its own callback set, the window's keys no longer reach the global one, whose count
    // stays at 2.
    int own = 0;
    window->setKeyCallback([&](Component*, const KeyEventData&) { ++own; });
    window->simulateEvent(InputDescriptor(key));
    EXPECT_EQ(1, own);
    EXPECT_EQ(2u, keys.size());
    // The callback refers to a local vector and is held by the input system, which outlives this
    // body, so it is removed before the vector goes.
    system->getInputSystem()->setKeyCallback(nullptr);
}

TEST_F(ProcedureTest, VisibilityCallbackOnlyForShowCalls)
{
    std::vector<bool> seen;
    window->setVisibilityCallback([&](Component*, bool visible) { seen.push_back(visible); });
    window->setVisibility(false);
    window->setVisibility(true);
    // A non-zero lParam says that the message comes from a change to the parent or owner window,
    // not from a ShowWindow call, so the callback must stay silent.
    SendMessageA(window->getWindowHandle(), WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    ASSERT_EQ(2u, seen.size());
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(seen[1]);
}

TEST_F(ProcedureTest, DrawItemReturnsTheParentsOwnResult)
{
    AnsweringChild child(system, window->getWindowHandle());
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = child.getWindowHandle();
    // The default procedure's own answer is the baseline. Called directly, it bypasses the
    // component's handling.
    const LRESULT parentAlone = DefWindowProcA(window->getWindowHandle(), WM_DRAWITEM, 0, LPARAM(&item));
    const LRESULT result = SendMessageA(window->getWindowHandle(), WM_DRAWITEM, 0, LPARAM(&item));
    EXPECT_EQ(parentAlone, result);
    // The child did get the message, yet its 77 must not become the result.
    EXPECT_NE(77, result);
    ASSERT_EQ(1u, child.handled.size());
    EXPECT_EQ(UINT(WM_DRAWITEM), child.handled[0]);

    // A notification's answer comes from the child; a set-focus command is not forwarded.
    NMHDR header = {};
    header.hwndFrom = child.getWindowHandle();
    // Unlike the drawing request above, here the child's 77 is handed back to the sender.
    EXPECT_EQ(77, SendMessageA(window->getWindowHandle(), WM_NOTIFY, 0, LPARAM(&header)));
    SendMessageA(window->getWindowHandle(), WM_COMMAND, MAKEWPARAM(0, BN_SETFOCUS), LPARAM(child.getWindowHandle()));
    SendMessageA(window->getWindowHandle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), LPARAM(child.getWindowHandle()));
    // The three entries are the draw request, the notification and the click; a forwarded
    // BN_SETFOCUS would make four.
    ASSERT_EQ(3u, child.handled.size());
    EXPECT_EQ(UINT(WM_COMMAND), child.handled[2]);
}

TEST_F(ProcedureTest, ContextMenuOverAChildTakesTheChildsAnswer)
{
    AnsweringChild child(system, window->getWindowHandle());
    // WM_CONTEXTMENU names the window under the pointer in wParam, which is how the parent finds
    // the child to ask.
    EXPECT_EQ(77, SendMessageA(window->getWindowHandle(), WM_CONTEXTMENU, WPARAM(child.getWindowHandle()), 0));
}

TEST_F(ProcedureTest, WindowlessComponentsAreLoggedWithTheirTexts)
{
    Windowless explorer(system);
    EXPECT_EQ(nullptr, getComponentHwnd(&explorer));
    // The lookup compares the complete text and source, so a changed wording in the utilities has
    // to be changed here as well.
    EXPECT_TRUE(logged("Tried to access HWND of unknown component type. Check implementation, returning nullptr for "
                       "this one.",
                       "WinApiComponentUtils"));
    EXPECT_EQ(-1, dispatchComponentMessage(&explorer, nullptr, WM_PAINT, 0, 0));
    EXPECT_TRUE(logged("Tried to call message processing function on unknown component type. Check "
                       "implementation, returning -1 for this one.",
                       "WinApiComponentUtils"));
    // Without a window there is nothing to paint: the call gives back an empty image of width 0
    // and does not fail.
    EXPECT_EQ(0u, system->getComponentUtils()->paintToImage(&explorer, false).getWidth(0));
}

TEST_F(ProcedureTest, WindowWithoutComponentGetsTheDefaultHandling)
{
    // Created directly with a system class and never routed to a component, so the common
    // procedure finds no component for it.
    HWND plain = CreateWindowExA(0, "STATIC", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(DefWindowProcA(plain, WM_NCHITTEST, 0, MAKELPARAM(5, 5)),
              commonWindowProcedure(plain, WM_NCHITTEST, 0, MAKELPARAM(5, 5)));
    DestroyWindow(plain);
}

TEST_F(ProcedureTest, SetTextTakesATerminatedCopyOfTheView)
{
    const char text[] = "TitleAndMore";
    // The view covers 5 of the 12 characters and has no terminator at its end. Passing its pointer
    // straight to the system would set the full "TitleAndMore".
    system->getComponentUtils()->setText(window, qvMemory::StringView(text, 5));
    char read[32] = {};
    GetWindowTextA(window->getWindowHandle(), read, sizeof(read));
    EXPECT_STREQ("Title", read);
}

TEST_F(ProcedureTest, ComponentUtilitiesActOnTheNativeWindow)
{
    ComponentUtils* utils = system->getComponentUtils();
    utils->setEnabled(window, false);
    EXPECT_FALSE(IsWindowEnabled(window->getWindowHandle()));
    EXPECT_FALSE(utils->isEnabled(window));
    utils->setEnabled(window, true);
    EXPECT_TRUE(utils->isEnabled(window));

    const qvMaths::Point absolute = utils->getCoordAbsoluteFromRelative(window, qvMaths::Point(5.f, 6.f));
    // The client origin is (200, 200), so the relative point (5, 6) becomes (205, 206); the
    // reverse call has to undo that exactly.
    EXPECT_TRUE(samePoint(absolute, 205.f, 206.f));
    EXPECT_TRUE(samePoint(utils->getCoordRelativeFromAbsolute(window, absolute), 5.f, 6.f));
    const qvMaths::Rectangle screen = utils->getScreenArea();
    EXPECT_EQ(float(GetSystemMetrics(SM_CXSCREEN)), screen.width);

    // This moves the real pointer of the session, and the test does not put it back.
    utils->setCursorPosition(qvMaths::Point(321.f, 123.f));
    EXPECT_TRUE(samePoint(utils->getCursorPosition(), 321.f, 123.f));

    const qvMemory::BufferCast<qvMemory::String> faces = utils->getAvailableFontFaces();
    EXPECT_FALSE(faces.empty());
}
