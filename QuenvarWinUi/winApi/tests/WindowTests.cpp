/*
 * Checks top-level and child windows against the real window system: placing, frame hit tests,
 * maximising, closing, painting and presented pictures. framedWindow loads a window whose given
 * area is its client area, and the expected outer rectangles follow from a frame of 9 pixels at
 * the left, right and bottom and 36 at the top. The tests drive a window through its methods or
 * native messages, then compare the component's state with what the system reports. Tests that
 * close a window keep its handle in a local, because the component gives it up on closing. Colours
 * are read from the screen or from a printed image.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/ThemeManager.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>

#include <functional>
#include <thread>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    // Reads Wine's "Managed" setting for its X11 driver and is true when the value starts with N
    // or n. A missing key, as on Windows itself, or a value too long for the buffer makes the call
    // fail; the result is then false and value is not looked at.
    bool unmanagedWineWindows()
    {
        char value[8] = {};
        DWORD size = sizeof(value);
        return RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", "Managed", RRF_RT_REG_SZ, nullptr, value,
                            &size) == ERROR_SUCCESS &&
               (value[0] == 'N' || value[0] == 'n');
    }

    class WindowTest : public WinApiTest
    {
    protected:
        // Each window in a test needs its own name, since a repeated one would return the existing
        // component. Pumping once after load lets the messages queued by the creation settle
        // before anything is measured.
        WinApiWindow* framedWindow(const char* name, const qvMaths::Rectangle& area)
        {
            auto* window = create<WinApiWindow>(name, WINDOW);
            window->setAreaInScreen(area);
            window->load();
            pumpPending();
            return window;
        }

        // The outer rectangle in screen coordinates, frame and caption included.
        static RECT windowRect(WinApiWindow* window)
        {
            RECT rect = {};
            GetWindowRect(window->getWindowHandle(), &rect);
            return rect;
        }

        // Takes client coordinates, so points on the frame are negative or past the client size.
        // WM_NCHITTEST expects a screen point, hence the conversion.
        static LRESULT hitAt(WinApiWindow* window, int clientX, int clientY)
        {
            POINT point = {clientX, clientY};
            ClientToScreen(window->getWindowHandle(), &point);
            return SendMessageA(window->getWindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
        }
    };
}

TEST_F(WindowTest, FramedWindowPutsItsClientAreaOnTheStoredArea)
{
    WinApiWindow* window = framedWindow("framed", qvMaths::Rectangle(100, 100, 800, 600));
    ASSERT_TRUE(window->isInitialized());
    ASSERT_TRUE(IsWindow(window->getWindowHandle()));
    const RECT rect = windowRect(window);
    // The frame surrounds the client area: 100 - 9 = 91 and 100 - 36 = 64 for the corner, 800 + 2
    // * 9 = 818 and 600 + 36 + 9 = 645 for the size.
    EXPECT_EQ(91, rect.left);
    EXPECT_EQ(64, rect.top);
    EXPECT_EQ(818, rect.right - rect.left);
    EXPECT_EQ(645, rect.bottom - rect.top);

    const qvMaths::Rectangle client = system->getComponentUtils()->getClientAreaInScreen(window);
    EXPECT_EQ(100.f, client.x);
    EXPECT_EQ(100.f, client.y);
    EXPECT_EQ(800.f, client.width);
    EXPECT_EQ(600.f, client.height);
    // The extents are the sums of both sides: 9 + 9 across, 36 + 9 down.
    EXPECT_TRUE(samePoint(window->getBorderExtents(), 18.f, 45.f));
    EXPECT_EQ(36.f, window->getBorderExtent(BORDER_TOP));
    EXPECT_TRUE(IsWindowVisible(window->getWindowHandle()));
}

// Moved or given a new area once its window exists, as a chooser placed again beside its button is: the client
// area lands on the new point as at the creation, the frame around it.
TEST_F(WindowTest, AFramedWindowMovedOnceLoadedKeepsItsClientAreaOnTheGivenPoint)
{
    WinApiWindow* window = framedWindow("moved", qvMaths::Rectangle(100, 100, 400, 300));
    ASSERT_TRUE(window->isInitialized());
    struct Case
    {
        const char* how;
        std::function<void()> move;
        float x, y, width, height;
    };
    // Both cases run on the same window in this order. The first changes the position alone, so
    // the size from creation must persist; the second changes position and size together.
    const Case cases[] = {
        {"position", [&] { window->setPositionInScreen(qvMaths::Point(300.f, 200.f)); }, 300.f, 200.f, 400.f, 300.f},
        {"area", [&] { window->setAreaInScreen(qvMaths::Rectangle(150.f, 250.f, 500.f, 200.f)); }, 150.f, 250.f, 500.f,
         200.f},
    };
    for (const Case& c : cases)
    {
        c.move();
        pumpPending();
        const qvMaths::Rectangle client = system->getComponentUtils()->getClientAreaInScreen(window);
        EXPECT_EQ(c.x, client.x) << c.how;
        EXPECT_EQ(c.y, client.y) << c.how;
        EXPECT_EQ(c.width, client.width) << c.how;
        EXPECT_EQ(c.height, client.height) << c.how;
        const RECT frame = windowRect(window);
        // The same frame offsets as at creation. If the given point were applied to the outer
        // corner, the frame would start at c.x and the client area 9 pixels further right.
        EXPECT_EQ(LONG(c.x) - 9, frame.left) << c.how;
        EXPECT_EQ(LONG(c.y) - 36, frame.top) << c.how;
    }
}

TEST_F(WindowTest, FrameHitTestThroughRealMessages)
{
    WinApiWindow* window = framedWindow("hits", qvMaths::Rectangle(100, 100, 400, 300));
    const int cw = 400;
    const int ch = 300;
    struct Case
    {
        int x;
        int y;
        LRESULT expected;
    };
    // The 36 pixels above the client area split into a caption of 27 and a resize strip of 9. So y
    // = -10 hits the caption, while y = -30 lies in the strip and gives HTTOP or, at the sides, a
    // corner.
    const Case cases[] = {
        {200, 150, HTCLIENT},        // inside: the previous procedure answers
        {200, -10, HTCAPTION},       // caption band
        {cw - 5, -10, HTCAPTION},    // caption buttons lie on the caption
        {-3, 150, HTLEFT},           {-3, -30, HTTOPLEFT},     {-3, ch + 3, HTBOTTOMLEFT},
        {200, -30, HTTOP},           {cw + 3, -30, HTTOPRIGHT}, {cw + 3, 150, HTRIGHT},
        {200, ch + 3, HTBOTTOM},     {cw + 3, ch + 3, HTBOTTOMRIGHT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, hitAt(window, c.x, c.y)) << "at " << c.x << ", " << c.y;
}

TEST_F(WindowTest, MaximisedWindowHasOnlyTheCaptionBand)
{
    // Checked before a window is created. Without the setting the window would not become
    // maximised and the wait below would use up its bound and fail.
    if (!unmanagedWineWindows())
        GTEST_SKIP() << "Wine maximises only unmanaged windows without a window manager (scripts/test.sh sets it)";
    WinApiWindow* window = framedWindow("maximised", qvMaths::Rectangle(100, 100, 400, 300));
    window->setMaximized(true, false);
    // The state is awaited with a bound and not read at once, so a change that arrives through
    // messages is also accepted.
    ASSERT_TRUE(pumpUntil([&]() { return window->isMaximized(); }));
    // Maximised, the 9-pixel resize border is gone on all sides and just the 27-pixel caption
    // remains: 0 across, 27 down.
    EXPECT_TRUE(samePoint(window->getBorderExtents(), 0.f, 27.f));
    EXPECT_EQ(HTCAPTION, hitAt(window, 50, -10));
    // 30 pixels above the client area is outside the caption: the default procedure decides.
    EXPECT_NE(HTCAPTION, hitAt(window, 50, -30));
}

TEST_F(WindowTest, MaximisedWindowOverTheWholeMonitorIsNotFullScreenUntilAsked)
{
    if (!unmanagedWineWindows())
        GTEST_SKIP() << "Wine maximises only unmanaged windows without a window manager (scripts/test.sh sets it)";
    WinApiWindow* window = framedWindow("fullscreen", qvMaths::Rectangle(100, 100, 400, 300));
    window->setMaximized(true, false);
    ASSERT_TRUE(pumpUntil([&]() { return window->isMaximized(); }));
    // Without a taskbar the work area is the monitor: the maximised window covers all of it.
    RECT rect;
    GetWindowRect(window->getWindowHandle(), &rect);
    MONITORINFO info = {};
    // GetMonitorInfoA fails unless the size is filled in beforehand.
    info.cbSize = sizeof(info);
    GetMonitorInfoA(MonitorFromWindow(window->getWindowHandle(), MONITOR_DEFAULTTONEAREST), &info);
    const RECT monitor = info.rcMonitor;
    // Tested by containment, so a window that reaches past the edges of the monitor passes too.
    EXPECT_TRUE(rect.left <= monitor.left && rect.right >= monitor.right && rect.bottom >= monitor.bottom);
    // Covering the monitor is not enough: full screen has to be a state that was asked for, not
    // one worked out from the rectangle.
    EXPECT_FALSE(window->isFullscreen());

    // The window is already maximised; the second argument alone switches it to full screen, and
    // false on the next call takes it back.
    window->setMaximized(true, true);
    ASSERT_TRUE(pumpUntil([&]() { return window->isFullscreen(); }));
    window->setMaximized(true, false);
    pumpPending();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(window->isFullscreen());

    window->setMaximized(true, true);
    ASSERT_TRUE(pumpUntil([&]() { return window->isFullscreen(); }));
    // Restored, then maximised again: a plain maximised window, not the earlier full screen.
    ShowWindow(window->getWindowHandle(), SW_RESTORE);
    // Restoring through the system, not through setMaximized, must also clear the full-screen
    // request, or the next maximise would bring it back.
    pumpPending();
    EXPECT_FALSE(window->isFullscreen());
    ShowWindow(window->getWindowHandle(), SW_MAXIMIZE);
    ASSERT_TRUE(pumpUntil([&]() { return window->isMaximized(); }));
    EXPECT_FALSE(window->isFullscreen());
}

TEST_F(WindowTest, RefusedCloseKeepsTheWindowAndAcceptedCloseDestroysIt)
{
    WinApiWindow* window = framedWindow("closing", qvMaths::Rectangle(50, 50, 200, 100));
    bool allow = false;
    int asked = 0;
    // The return value decides: false keeps the window, true lets it go. The flag is captured by
    // reference, so the test changes the answer without setting a new callback.
    window->setCloseCallback([&](Component*) {
        ++asked;
        return allow;
    });
    // Kept apart from the component, whose handle is null after the close, so that IsWindow can
    // still be asked about the old window.
    HWND hwnd = window->getWindowHandle();
    EXPECT_EQ(0, SendMessageA(hwnd, WM_CLOSE, 0, 0));
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(window->isInitialized());

    allow = true;
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(2, asked);
    // The close completes inside SendMessageA; no pumping is needed before the window is gone and
    // the component reset.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(window->isInitialized());
    EXPECT_EQ(nullptr, window->getHwnd());

    // Once closed it loads again.
    window->load();
    EXPECT_TRUE(IsWindow(window->getWindowHandle()));
}

TEST_F(WindowTest, GlobalCloseCallbackDecidesForWindowsWithoutTheirOwn)
{
    WinApiWindow* window = framedWindow("global", qvMaths::Rectangle(50, 50, 200, 100));
    // The window has no close callback of its own, so the global one is asked.
    system->getInputSystem()->setCloseCallback([](Component*) { return false; });
    // Unloading asks the same question as closing, so a refusal leaves the window in place and the
    // component loaded.
    window->unload();
    EXPECT_TRUE(IsWindow(window->getWindowHandle()));
    // With neither callback set nothing refuses, and the second unload goes through.
    system->getInputSystem()->setCloseCallback(nullptr);
    window->unload();
    EXPECT_FALSE(window->isInitialized());
}

TEST_F(WindowTest, DestroyedComponentTakesItsWindowEvenWhenTheCloseIsRefused)
{
    WinApiWindow* window = framedWindow("destroyed", qvMaths::Rectangle(50, 50, 200, 100));
    window->setCloseCallback([](Component*) { return false; });
    // Read before the erase, since the component is destroyed there and its pointer must not be
    // used afterwards.
    HWND hwnd = window->getWindowHandle();
    // Refusal applies to closing and unloading, not to destruction: a window left behind would
    // have no component to answer its messages.
    system->getComponentManager()->erase("destroyed");
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, ChildWindowIsAHiddenPlainChildUntilShown)
{
    WinApiWindow* parent = framedWindow("parent", qvMaths::Rectangle(100, 100, 400, 300));
    auto* child = create<WinApiWindow>("child", WINDOW);
    // Set before load, as load would otherwise show the window.
    child->setVisibleOnLoad(false);
    parent->addChild(child, false);
    child->setAreaInParent(qvMaths::Rectangle(10, 20, 100, 50));
    child->load();
    HWND hwnd = child->getWindowHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(parent->getWindowHandle(), GetParent(hwnd));
    // Visibility and the disabled state are masked out; what remains must be exactly WS_CHILD,
    // with no caption, border or clipping style.
    EXPECT_EQ(DWORD(WS_CHILD), DWORD(GetWindowLongA(hwnd, GWL_STYLE)) & ~DWORD(WS_VISIBLE | WS_DISABLED));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // No frame, so the window rectangle and the client area coincide and the 100-pixel width below
    // needs no allowance.
    EXPECT_TRUE(samePoint(child->getBorderExtents(), 0.f, 0.f));
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    // The area is relative to the parent's client origin at (100, 100), not to the corner of its
    // frame.
    EXPECT_EQ(100 + 10, rect.left);
    EXPECT_EQ(100 + 20, rect.top);
    EXPECT_EQ(100, rect.right - rect.left);
    child->setVisibility(true);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // The parent's window takes the child's with it: the child is no longer loaded.
    parent->unload();
    // Nothing was called on the child itself: its component has to learn of the loss from the
    // destruction of the native window.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(child->isInitialized());
}

TEST_F(WindowTest, MovesAndResizesKeepTheStoredAreaAndCallTheResizeCallback)
{
    WinApiWindow* window = framedWindow("sized", qvMaths::Rectangle(100, 100, 300, 200));
    int resized = 0;
    window->setResizeCallback([&](Window*) { ++resized; });
    // The size means the client area: outside it is 500 + 18 = 518 by 250 + 45 = 295.
    window->setSize(500, 250);
    EXPECT_EQ(500.f, window->getWidth());
    EXPECT_EQ(250.f, window->getHeight());
    const RECT rect = windowRect(window);
    EXPECT_EQ(518, rect.right - rect.left);
    EXPECT_EQ(295, rect.bottom - rect.top);
    // At least one call is required and not an exact number, since one change of size may be
    // reported more than once.
    EXPECT_GE(resized, 1);

    // A move made behind the component's back has to flow into the stored area. The native call
    // places the outer corner, so the stored client position is 200 + 9 = 209 and 150 + 36 = 186.
    // SWP_NOSIZE makes the two zeros count for nothing.
    SetWindowPos(window->getWindowHandle(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(209.f, window->getPositionInParent().x);
    EXPECT_EQ(186.f, window->getPositionInParent().y);
}

TEST_F(WindowTest, CaptionCloseButtonClosesOnlyWhenReleasedOnIt)
{
    WinApiWindow* window = framedWindow("caption", qvMaths::Rectangle(100, 100, 800, 600));
    HWND hwnd = window->getWindowHandle();
    // Non-client mouse messages carry screen points, while WM_MOUSEMOVE and WM_LBUTTONUP carry
    // client points, so just the former go through this conversion.
    auto screen = [&](int x, int y) {
        POINT point = {x, y};
        ClientToScreen(hwnd, &point);
        return MAKELPARAM(point.x, point.y);
    };
    // Press on close, release below the caption: nothing closes, nothing stays pressed.
    SendMessageA(hwnd, WM_NCMOUSEMOVE, HTCAPTION, screen(790, -10));
    // The result 0 says that the press was handled here and not left to the default procedure,
    // which would start its own tracking of the caption.
    EXPECT_EQ(0, SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, screen(790, -10)));
    // The move and the release come as client messages, the form that mouse input takes while a
    // window holds the capture.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_TRUE(IsWindow(hwnd));

    // Press on maximise, move to close and release there: the press follows the pointer.
    SendMessageA(hwnd, WM_NCMOUSEMOVE, HTCAPTION, screen(760, -10));
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, screen(760, -10));
    // The pointer is now over close at x = 790, with y = -10 as a signed word, so it lies on the
    // caption above the client area.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(790), WORD(int16_t(-10))));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(WORD(790), WORD(int16_t(-10))));
    // Checked without pumping, so the close has to happen while the release is handled.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(window->isInitialized());
}

TEST_F(WindowTest, PaintedFramedWindowShowsTheThemeOnItsCaption)
{
    WinApiWindow* window = framedWindow("painted", qvMaths::Rectangle(100, 100, 800, 600));
    window->setLabel("Quenvar window");
    auto* child = create<WinApiWindow>("panel", WINDOW);
    window->addChild(child, false);
    child->setAreaInParent(qvMaths::Rectangle(100, 50, 200, 100));
    child->load();
    Theme* theme = system->getThemeManager()->createOrRetrieve("panelTheme");
    // A background of its own makes the child distinguishable from the window around it in the
    // pixel checks.
    theme->getColors().background = Color(uint8_t(20), uint8_t(120), uint8_t(60), uint8_t(255));
    child->setTheme(theme);
    pumpPending();

    // With true the image includes the frame, so client points need an offset of (9, 36); with
    // false, as further down, it is the 800-pixel-wide client area alone.
    const qvImages::Image image = window->paintToImage(true);
    saveArtifact(image, "framedWindow");
    ASSERT_EQ(818u, image.getWidth(0));
    ASSERT_EQ(645u, image.getHeight(0));
    ASSERT_EQ(qvImages::BGRA8, image.getFormat());
    // A sparse grid over the whole image. GDI drawing commonly leaves the alpha byte at 0, so any
    // spot that was painted but not made opaque shows up here.
    for (unsigned int y = 0; y < 645; y += 7)
        for (unsigned int x = 0; x < 818; x += 13)
            ASSERT_EQ(0xFFu, pixelAt(image, x, y) >> 24) << x << ", " << y;

    const COLORREF background = drawing::toColorRef(drawing::themeColorsOf(window).background);
    // Row 20 lies within the 36 pixels above the client area, so this is the caption; the next
    // point is client area clear of the child.
    EXPECT_EQ(opaque(background), pixelAt(image, 400, 20));
    EXPECT_EQ(opaque(background), pixelAt(image, 9 + 600, 36 + 400));
    // Column 0 is the outermost edge of the frame, which has its own grey and not the theme's
    // background.
    EXPECT_EQ(opaque(RGB(61, 61, 61)), pixelAt(image, 0, 300));
    // The child sits at its place inside the client area, past the frame.
    EXPECT_EQ(opaque(RGB(20, 120, 60)), pixelAt(image, 9 + 100 + 5, 36 + 50 + 5));
    // The child spans x 100 to 299 and y 50 to 149, so this is its last pixel. The point (301,
    // 151) below is just outside, which catches a child painted too large.
    EXPECT_EQ(opaque(RGB(20, 120, 60)), pixelAt(image, 9 + 299, 36 + 149));
    EXPECT_EQ(opaque(background), pixelAt(image, 9 + 301, 36 + 151));

    // A hidden child is not painted.
    child->setVisibility(false);
    const qvImages::Image hidden = window->paintToImage(false);
    ASSERT_EQ(800u, hidden.getWidth(0));
    // The point lies inside the child's area, at (100 + 5, 50 + 5), and must now show the parent.
    EXPECT_EQ(opaque(background), pixelAt(hidden, 105, 55));
}

TEST_F(WindowTest, MouseLeaveReachesTheCallbackWithTheScreenPoint)
{
    WinApiWindow* window = framedWindow("leave", qvMaths::Rectangle(100, 100, 200, 100));
    int left = 0;
    window->setMouseLeaveCallback([&](Window*, qvMaths::Point) { ++left; });
    HWND hwnd = window->getWindowHandle();
    // The move comes first because it starts the tracking that a later leave message belongs to.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(1, left);
    // Without a tracking request in flight a stray leave calls nothing.
    SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
    // The first leave used up the tracking request. Another move would be needed before a leave
    // counts again.
    EXPECT_EQ(1, left);
}

TEST_F(WindowTest, IconFromAnImageAndNoneFromAnEmptyOne)
{
    WinApiWindow* window = framedWindow("icon", qvMaths::Rectangle(100, 100, 200, 100));
    qvMemory::Buffer pixels(16 * 16 * 4);
    // Every fourth byte is alpha, so the picture is an opaque mid grey.
    for (size_t i = 0; i < pixels.getSize(); ++i)
        pixels.getData()[i] = (i % 4 == 3) ? 255 : 128;
    const qvImages::Image image(std::move(pixels), 16, 16, 1, qvImages::RGBA8, 0, 0, 0);
    window->setIcon(qvImages::ImageView(image));
    ASSERT_NE(nullptr, window->getIcon());
    // The system must hold the very handle that the component reports, not another copy of the
    // icon.
    EXPECT_EQ(LRESULT(window->getIcon()), SendMessageA(window->getWindowHandle(), WM_GETICON, ICON_BIG, 0));
    window->setIcon(qvImages::ImageView());
    // An empty view removes the earlier icon as well; it does not merely fail to set a new one.
    EXPECT_EQ(nullptr, window->getIcon());
}

namespace
{
    // A picture of the size, its left half one colour and its right half another, as 8-bit rows of the format
    // (RGBA8 or BGRA8, the channels in that order), with a row pitch past the pixels.
    qvImages::Image halvesPicture(unsigned int width, unsigned int height, qvImages::PIXEL_FORMAT format,
                                  const unsigned char (&left)[3], const unsigned char (&right)[3])
    {
        // For a width of 200 a row takes 808 bytes, 800 of them pixels. A painter that assumed 800
        // would shift each row further and the halves would no longer line up.
        const unsigned int pitch = width * 4 + 8;
        qvMemory::Buffer pixels(size_t(pitch) * height);
        for (unsigned int y = 0; y < height; ++y)
            for (unsigned int x = 0; x < width; ++x)
            {
                const unsigned char* colour = x < width / 2 ? left : right;
                unsigned char* pixel = pixels.getData() + size_t(y) * pitch + x * 4;
                const bool bgra = format == qvImages::BGRA8;
                // The colours are given as red, green, blue; for BGRA8 the first and third bytes
                // change places.
                pixel[0] = bgra ? colour[2] : colour[0];
                pixel[1] = colour[1];
                pixel[2] = bgra ? colour[0] : colour[2];
                // Alpha stays 0 on purpose of the checks: the picture has to appear in full colour
                // whatever its alpha says.
                pixel[3] = 0;
            }
        // The image takes over the buffer, and the last arguments describe it: 4 bytes a pixel,
        // the pitch, and the total size in bytes.
        return qvImages::Image(std::move(pixels), width, height, 1, format, 4, pitch, pitch * height);
    }

    // Reads what the window really shows, not a print of it. The device context is released before
    // returning, as each GetDC requires.
    COLORREF shownAt(HWND window, int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF shown = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return shown;
    }
}

// A renderer's picture handed to a child window from another thread: the window paints it (red and blue as
// given, in either channel order) in its own paint and in a print, over an erase, until the next picture; a
// picture it cannot paint leaves the last one.
TEST_F(WindowTest, APresentedPictureIsPaintedByTheChildWindowUntilTheNextOne)
{
    WinApiWindow* parent = framedWindow("presentedParent", qvMaths::Rectangle(100, 100, 400, 300));
    auto* child = create<WinApiWindow>("presented", WINDOW);
    parent->addChild(child, false);
    child->setAreaInParent(qvMaths::Rectangle(10, 20, 200, 100));
    child->load();
    pumpPending();
    HWND hwnd = child->getWindowHandle();
    const COLORREF background = drawing::toColorRef(drawing::themeColorsOf(child).background);
    // Before a picture is presented the child shows its background, so the colours found later
    // must come from the picture.
    ASSERT_EQ(background, shownAt(hwnd, 150, 50));

    const unsigned char red[3] = {230, 20, 10};
    const unsigned char blue[3] = {15, 40, 220};
    const unsigned char green[3] = {30, 200, 60};
    struct Case
    {
        qvImages::PIXEL_FORMAT format;
        const unsigned char (&left)[3];
        const unsigned char (&right)[3];
    };
    // The order matters: the BGRA8 picture is the last one shown, and its green left half is what
    // the closing check expects to find.
    for (const Case& shown : {Case{qvImages::RGBA8, red, blue}, Case{qvImages::BGRA8, green, red}})
    {
        SCOPED_TRACE(shown.format == qvImages::RGBA8 ? "RGBA8" : "BGRA8");
        const qvImages::Image picture = halvesPicture(200, 100, shown.format, shown.left, shown.right);
        // The join blocks the thread that owns the window without dispatching messages. A call
        // that waited for the window to answer would hang here, so it has to return on its own and
        // leave the painting to the pump below.
        std::thread renderer([&] { child->showPresentedPicture(qvImages::ImageView(picture)); });
        renderer.join();
        pumpPending();
        // With a width of 200 the halves meet at x = 100: 20 is well inside the left one, 180 well
        // inside the right one.
        EXPECT_EQ(RGB(shown.left[0], shown.left[1], shown.left[2]), shownAt(hwnd, 20, 50));
        EXPECT_EQ(RGB(shown.right[0], shown.right[1], shown.right[2]), shownAt(hwnd, 180, 50));

        // Erased and painted again, the picture stays; a print of the window shows it too.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        pumpPending();
        EXPECT_EQ(RGB(shown.right[0], shown.right[1], shown.right[2]), shownAt(hwnd, 180, 50));
        const qvImages::Image printed = child->paintToImage(false);
        ASSERT_EQ(200u, printed.getWidth(0));
        // The print must be opaque although the picture's own alpha bytes are 0.
        EXPECT_EQ(opaque(RGB(shown.left[0], shown.left[1], shown.left[2])), pixelAt(printed, 20, 50));
    }

    // Three bytes a pixel: not a picture the window paints; the last one stays.
    qvMemory::Buffer rgb(200 * 100 * 3);
    // A row of 200 pixels takes 600 bytes, 60000 in all. The temporary image ends with this
    // statement, so the view must not be read after the call returns.
    child->showPresentedPicture(qvImages::ImageView(qvImages::Image(std::move(rgb), 200, 100, 1, qvImages::RGB8, 3, 600, 60000)));
    pumpPending();
    // The forced erase and repaint matter: without them the old pixels could still be on the
    // screen although the stored picture had been lost.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pumpPending();
    EXPECT_EQ(RGB(green[0], green[1], green[2]), shownAt(hwnd, 20, 50));
}
