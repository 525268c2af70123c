/*
 * Carries out component requests through Win32. Methods that take a component look up its window
 * with getComponentHwnd, then pass the handle to the system, converting between float coordinates
 * and whole pixels on the way. Callers give positions and sizes of the client area, and the border
 * extents turn them into the outer frame that SetWindowPos expects. paintToImage collects a
 * component and its nested children in one bitmap by way of printDescendants and printInto. No
 * state is kept between calls, so a window that was created anew is found at the next call.
 */
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiControl.h>
#include <QuenvarMemory/Buffer.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        HWND getComponentHwnd(Component* component)
        {
            // A null component gives null silently; a component of an unsuitable type is also
            // logged below.
            if (component == nullptr)
                return nullptr;
            // A FILE_EXPLORER component skips the cast and counts as having no window. For the
            // others the run-time cast gives null when the object is not a WinApiControl.
            WinApiControl* control = component->getComponentType() != FILE_EXPLORER
                                         ? dynamic_cast<WinApiControl*>(component)
                                         : nullptr;
            if (control == nullptr)
            {
                // The log needs the component's system; without one the null is returned unlogged.
                if (MainSystem* system = component->getParentSystem())
                    system->log("Tried to access HWND of unknown component type. Check implementation, returning "
                                "nullptr for this one.",
                                "WinApiComponentUtils");
                return nullptr;
            }
            return control->getWindowHandle();
        }

        namespace
        {
            // Win32 takes integers: float positions and sizes are truncated toward zero.
            int pixels(float value) { return int(value); }

            // Fractions are lost here: (10.7, -0.5) becomes (10, 0).
            POINT toPoint(const qvMaths::Point& point) { return {pixels(point.x), pixels(point.y)}; }

            // Where the window's frame goes for its client area to land on (x, y), as at its creation: a framed
            // top-level window's frame stands out by its left border and its caption; other windows have none.
            POINT frameOrigin(Component* component, float x, float y)
            {
                // Half of the horizontal extents is the left border. With extents.x of 16 and a
                // top border of 31, a client position of (100, 100) puts the frame at (92, 69).
                return {pixels(x - component->getBorderExtents().x / 2.f), pixels(y - component->getBorderExtent(BORDER_TOP))};
            }
            qvMaths::Point toPoint(const POINT& point) { return qvMaths::Point(float(point.x), float(point.y)); }

            // Paints one window's client area through WM_PRINT into the target at the given place.
            void printInto(HWND window, HDC target, int x, int y, int width, int height)
            {
                // A collapsed child has nothing to copy, so no bitmap is made for it.
                if (width <= 0 || height <= 0)
                    return;
                HDC windowDc = GetDC(window);
                // The window paints at its own origin into a bitmap of its own, and the result is
                // then copied to its place in the target. A new memory DC holds just a one-pixel
                // bitmap, so a real one must be selected before painting.
                HDC dc = CreateCompatibleDC(windowDc);
                HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
                HGDIOBJ previous = SelectObject(dc, bitmap);
                // SendMessageA returns after the window has handled the message, so the bitmap is
                // filled before BitBlt reads it.
                SendMessageA(window, WM_PRINT, WPARAM(dc), PRF_CLIENT);
                BitBlt(target, x, y, width, height, dc, 0, 0, SRCCOPY);
                // GDI does not delete a bitmap that is still selected into a DC, so the previous
                // one goes back first.
                SelectObject(dc, previous);
                DeleteObject(bitmap);
                DeleteDC(dc);
                ReleaseDC(window, windowDc);
            }

            // Visible, loaded descendants at their places relative to the painted component's client area.
            void printDescendants(ComponentUtils& utils, Component* parent, HDC target, int x, int y)
            {
                // A parent is painted before its children and earlier siblings before later ones,
                // so later ones cover earlier ones where they overlap.
                for (unsigned int i = 0; i < parent->getChildCount(); ++i)
                {
                    Component* child = parent->getChild(i);
                    HWND window = getComponentHwnd(child);
                    // Skipping a child skips its whole subtree too, since the recursion below is
                    // not reached.
                    if (!child->isInitialized() || window == nullptr || !utils.isVisible(child))
                        continue;
                    const qvMaths::Rectangle area = child->getAreaInParent();
                    // Offsets add up down the tree: a child at (10, 20) in a parent painted at (5,
                    // 5) lands at (15, 25).
                    const int childX = x + pixels(area.x);
                    const int childY = y + pixels(area.y);
                    printInto(window, target, childX, childY, pixels(area.width), pixels(area.height));
                    printDescendants(utils, child, target, childX, childY);
                }
            }

            // Called by GDI once per font found; the list travels through the LPARAM that
            // getAvailableFontFaces passes in.
            int CALLBACK collectFontFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM list)
            {
                reinterpret_cast<qvMemory::BufferCast<qvMemory::String>*>(list)->append(
                    qvMemory::String(font->lfFaceName));
                // A nonzero result continues the enumeration; zero would end it after this face.
                return 1;
            }
        }

        qvMaths::Rectangle WinApiComponentUtils::getClientArea(Component* component)
        {
            // Starts at zero, so a failed call gives an empty rectangle.
            RECT rect = {0, 0, 0, 0};
            GetClientRect(getComponentHwnd(component), &rect);
            return qvMaths::Rectangle(0.f, 0.f, float(rect.right - rect.left), float(rect.bottom - rect.top));
        }

        // Covers the primary screen, whose top left corner is the origin of screen coordinates;
        // task bars are included, unlike in getWorkArea.
        qvMaths::Rectangle WinApiComponentUtils::getScreenArea()
        {
            return qvMaths::Rectangle(0.f, 0.f, float(GetSystemMetrics(SM_CXSCREEN)),
                                      float(GetSystemMetrics(SM_CYSCREEN)));
        }

        qvMaths::Rectangle primaryWorkArea()
        {
            // The whole primary screen is the fallback should the query fail. On a 1920 by 1080
            // screen with a 40 pixel task bar at the bottom, the query gives 1920 by 1040.
            RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            return qvMaths::Rectangle(float(work.left), float(work.top), float(work.right - work.left),
                                      float(work.bottom - work.top));
        }

        qvMaths::Rectangle WinApiComponentUtils::getWorkArea() { return primaryWorkArea(); }

        // Both conversions truncate the point to whole pixels first, so a round trip does not
        // bring fractions back.
        qvMaths::Point WinApiComponentUtils::getCoordRelativeFromAbsolute(Component* component,
                                                                           const qvMaths::Point& point)
        {
            POINT converted = toPoint(point);
            ScreenToClient(getComponentHwnd(component), &converted);
            return toPoint(converted);
        }

        qvMaths::Point WinApiComponentUtils::getCoordAbsoluteFromRelative(Component* component,
                                                                           const qvMaths::Point& point)
        {
            POINT converted = toPoint(point);
            ClientToScreen(getComponentHwnd(component), &converted);
            return toPoint(converted);
        }

        qvMaths::Rectangle WinApiComponentUtils::getClientAreaInScreen(Component* component)
        {
            HWND window = getComponentHwnd(component);
            RECT rect = {0, 0, 0, 0};
            GetClientRect(window, &rect);
            // A client rectangle starts at (0, 0), so its right and bottom are already the width
            // and height; just the origin needs converting to screen coordinates.
            POINT origin = {rect.left, rect.top};
            ClientToScreen(window, &origin);
            return qvMaths::Rectangle(float(origin.x), float(origin.y), float(rect.right), float(rect.bottom));
        }

        void WinApiComponentUtils::setPosition(Component* component, float x, float y)
        {
            const POINT frame = frameOrigin(component, x, y);
            // SWP_NOSIZE makes the system ignore the two zero sizes. The other flags keep the
            // stacking order and the active window as they are.
            SetWindowPos(getComponentHwnd(component), nullptr, frame.x, frame.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }

        void WinApiComponentUtils::setSize(Component* component, float width, float height)
        {
            // The extents are added so that the client area gets the requested size: 300 by 200
            // with extents of (16, 39) makes a window of 316 by 239.
            const qvMaths::Point extra = component->getBorderExtents();
            SetWindowPos(getComponentHwnd(component), nullptr, 0, 0, pixels(width + extra.x), pixels(height + extra.y),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }

        void WinApiComponentUtils::setArea(Component* component, float x, float y, float width, float height)
        {
            const qvMaths::Point extra = component->getBorderExtents();
            const POINT frame = frameOrigin(component, x, y);
            // One call moves and resizes together, so the window does not pass through a state
            // with the new position and the old size.
            SetWindowPos(getComponentHwnd(component), nullptr, frame.x, frame.y, pixels(width + extra.x),
                         pixels(height + extra.y), SWP_NOZORDER | SWP_NOACTIVATE);
        }

        bool WinApiComponentUtils::isVisible(Component* component)
        {
            // The system also checks the ancestors: a window inside a hidden parent counts as not
            // visible.
            return IsWindowVisible(getComponentHwnd(component)) == 1;
        }

        void WinApiComponentUtils::setVisible(Component* component, bool visible)
        {
            // SW_SHOW also activates the window, unlike the SW_SHOWNA used for context menus.
            ShowWindow(getComponentHwnd(component), visible ? SW_SHOW : SW_HIDE);
        }

        bool WinApiComponentUtils::isEnabled(Component* component)
        {
            return IsWindowEnabled(getComponentHwnd(component)) == 1;
        }

        void WinApiComponentUtils::setEnabled(Component* component, bool enabled)
        {
            // A disabled window gets no mouse or keyboard input from the system.
            EnableWindow(getComponentHwnd(component), enabled ? TRUE : FALSE);
        }

        // SetFocus works for windows of the calling thread. With a null handle it takes the
        // keyboard focus away from the window that has it.
        void WinApiComponentUtils::setFocus(Component* component) { SetFocus(getComponentHwnd(component)); }

        bool WinApiComponentUtils::isForegroundWindow(Component* component)
        {
            HWND window = getComponentHwnd(component);
            // GetForegroundWindow can return null, for instance while activation is changing, and
            // without the first test a missing window would match it. The foreground window is a
            // top-level one, so a child control gives false.
            return window != nullptr && window == GetForegroundWindow();
        }

        void WinApiComponentUtils::bringToForeground(Component* component)
        {
            // The system may refuse the request when another process owns the foreground; the
            // result is not reported.
            SetForegroundWindow(getComponentHwnd(component));
        }

        void WinApiComponentUtils::setText(Component* component, const qvMemory::StringView& text)
        {
            HWND window = getComponentHwnd(component);
            // Without a window there is nothing to title: a null handle would redraw the whole desktop.
            if (window == nullptr)
                return;
            // A view need not be terminated: Win32 gets a terminated copy.
            const std::string terminated(text.getData() != nullptr ? text.getData() : "", text.getSize());
            // The text ends at its first zero byte, even if the view is longer.
            SetWindowTextA(window, terminated.c_str());
            // Marks the window for a later WM_PAINT; nothing is painted before this call returns.
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiComponentUtils::redraw(Component* component)
        {
            // The same null rule as in setText applies: no window, no redraw.
            if (HWND window = getComponentHwnd(component))
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiComponentUtils::lockRedraw(Component* component, bool lock)
        {
            // The system keeps one locked window at a time and null unlocks it, so unlocking does
            // not depend on which component is given.
            LockWindowUpdate(lock ? getComponentHwnd(component) : nullptr);
        }

        // Paints the component and its visible descendants into a bitmap, then reads it back as a
        // top-down BGRA8 image. An empty image comes back for a missing window, an empty area or a
        // failed read.
        qvImages::Image WinApiComponentUtils::paintToImage(Component* component, bool wholeWindow)
        {
            HWND window = getComponentHwnd(component);
            if (window == nullptr)
                return qvImages::Image();

            RECT rect = {0, 0, 0, 0};
            HDC source = nullptr;
            if (wholeWindow)
            {
                // The window DC and window rectangle include the frame, the pair in the other
                // branch covers the client area alone. The DC serves as the model for the memory
                // DC and bitmap.
                source = GetWindowDC(window);
                GetWindowRect(window, &rect);
            }
            else
            {
                source = GetDC(window);
                GetClientRect(window, &rect);
            }
            const int width = rect.right - rect.left;
            const int height = rect.bottom - rect.top;
            if (width <= 0 || height <= 0)
            {
                ReleaseDC(window, source);
                return qvImages::Image();
            }

            HDC memory = CreateCompatibleDC(source);
            HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
            HGDIOBJ previous = SelectObject(memory, bitmap);
            SendMessageA(window, WM_PRINT, WPARAM(memory), PRF_CLIENT);

            // Children sit in the client area, which starts past the frame when the frame is painted too.
            int clientX = 0;
            int clientY = 0;
            if (wholeWindow)
            {
                // With the window at (100, 100) and its client origin at (108, 131) on screen,
                // children are shifted by (8, 31).
                POINT origin = {0, 0};
                ClientToScreen(window, &origin);
                clientX = origin.x - rect.left;
                clientY = origin.y - rect.top;
            }
            printDescendants(*this, component, memory, clientX, clientY);
            // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out
            // before the read.
            SelectObject(memory, previous);

            BITMAPINFOHEADER header = {};
            header.biSize = sizeof(BITMAPINFOHEADER);
            header.biWidth = width;
            // A negative height asks for the top row first; a positive one would deliver the
            // picture upside down.
            header.biHeight = -height;
            header.biPlanes = 1;
            // Four bytes per pixel in the order blue, green, red, unused match BGRA8. Rows then
            // need no padding: 100 by 50 pixels take exactly 20000 bytes.
            header.biBitCount = 32;
            header.biCompression = BI_RGB;
            const size_t byteSize = size_t(width) * 4 * size_t(height);
            // From here on this name hides the pixels() helper within the method.
            qvMemory::Buffer pixels(byteSize);
            // A header without a colour table is enough, since 32-bit BI_RGB uses none.
            const int rows = GetDIBits(memory, bitmap, 0, UINT(height), pixels.getData(),
                                       reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
            DeleteObject(bitmap);
            ReleaseDC(window, source);
            DeleteDC(memory);
            // Checked after the GDI objects are released, so a failed read leaks none of them.
            if (rows != height)
                return qvImages::Image();
            // GDI leaves alpha undefined: the picture is opaque.
            for (size_t i = 3; i < byteSize; i += 4)
                pixels.getData()[i] = 255;
            return qvImages::Image(std::move(pixels), unsigned(width), unsigned(height), 1, qvImages::BGRA8, 0, 0, 0);
        }

        qvMaths::Point WinApiComponentUtils::getCursorPosition()
        {
            POINT point = {0, 0};
            GetCursorPos(&point);
            return toPoint(point);
        }

        void WinApiComponentUtils::setCursorPosition(const qvMaths::Point& point)
        {
            SetCursorPos(pixels(point.x), pixels(point.y));
        }

        bool WinApiComponentUtils::isPrimaryButtonHeld()
        {
            // The asynchronous state is the physical buttons': with the buttons swapped the primary one is the
            // right.
            const int primary = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
            // The high bit tells whether the button is down now; the low bit, which can stand for
            // an earlier press, is masked out.
            return (GetAsyncKeyState(primary) & 0x8000) != 0;
        }

        qvMemory::BufferCast<qvMemory::String> WinApiComponentUtils::getAvailableFontFaces()
        {
            qvMemory::BufferCast<qvMemory::String> faces;
            // The zeroed request names no face and has character set 0, ANSI_CHARSET, so fonts of
            // that set are listed whatever their name.
            LOGFONTA font = {};
            HDC screen = GetDC(nullptr);
            // The enumeration finishes before the call returns, so handing out the address of a
            // local list is valid.
            EnumFontFamiliesExA(screen, &font, FONTENUMPROCA(&collectFontFace), LPARAM(&faces), 0);
            ReleaseDC(nullptr, screen);
            return faces;
        }
    }
}
