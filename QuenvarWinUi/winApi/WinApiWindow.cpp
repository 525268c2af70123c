/*
 * Runs the native side of a window component, from creating its handle and showing it to answering
 * its messages and destroying it. The area setters first settle whether the window covers its
 * monitor, because isFramed and the border sizes depend on it. load builds styles and position
 * from that state and routes the handle to the component, after which handleMessage passes size,
 * paint, mouse and frame messages to the handlers here or to the frame code. Teardown by the
 * component goes through destroyNativeWindow, while destruction with a parent is caught at
 * WM_NCDESTROY. Both leave the component unloaded and keep the icon.
 */
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/BitmapConversion.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <dwmapi.h>
#include <windowsx.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // Treated as one set, so that load gives a framed window every bit that the system's
            // sizing and maximising rely on.
            constexpr LONG SYSTEM_CAPTION_STYLES = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            // RDW_UPDATENOW makes the paint happen before RedrawWindow returns, and
            // RDW_ALLCHILDREN carries it into the child windows.
            constexpr UINT FULL_REDRAW = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;

            // The system keeps the frame size it last computed. SWP_FRAMECHANGED makes it send
            // WM_NCCALCSIZE again although size and position stay, which is needed after a style
            // change and once after creation.
            void refreshFrame(HWND hwnd)
            {
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
            }

            // The nearest monitor is taken, so a window lying outside every screen still gets one.
            // cbSize has to be filled in beforehand, or GetMonitorInfoA fails and the rectangles
            // stay zero.
            MONITORINFO monitorOfWindow(HWND hwnd)
            {
                MONITORINFO info = {};
                info.cbSize = sizeof(MONITORINFO);
                GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
                return info;
            }
        }

        // Unlike unload, this ignores the answer to the close request and destroys the window
        // either way.
        WinApiWindow::~WinApiWindow()
        {
            if (_loaded)
            {
                // Asked for the caller's sake only: the user data must not point at a destroyed component.
                _unloadCloseRequest();
                destroyNativeWindow();
            }
            // Destroyed after the window, which was handed this same handle by WM_SETICON and does
            // not own it.
            if (_icon != nullptr)
                DestroyIcon(_icon);
            _icon = nullptr;
        }

        // Decides between the toolkit's frame and the system's handling for sizing, hit testing
        // and painting alike. These have to agree, otherwise the frame would be drawn over an area
        // that was never reserved for it.
        bool WinApiWindow::isFramed() const
        {
            return _decorated && _parentComponent == nullptr && !_noBorder && !_coversMonitor;
        }

        // Sums of both sides on each axis, matching getBorderExtent: restored, 9 + 9 = 18 across
        // and 36 + 9 = 45 down; maximised, only the 27 of the caption remain. A change to one
        // method has to be made in the other and in drawFrame.
        qvMaths::Point WinApiWindow::getBorderExtents()
        {
            if (!isFramed())
                return qvMaths::Point(0.f, 0.f);
            if (isMaximized())
                return qvMaths::Point(0.f, 27.f);
            return qvMaths::Point(18.f, 45.f);
        }

        float WinApiWindow::getBorderExtent(BORDER_KIND kind)
        {
            if (!isFramed())
                return 0.f;
            const bool maximized = isMaximized();
            // Kind 0 is the thick side: 36 is the 27 that stay when maximised plus a border of 9.
            // An unknown kind counts as no border.
            switch (int(kind))
            {
            case 0: return maximized ? 27.f : 36.f;
            case 1:
            case 2:
            case 3: return maximized ? 0.f : 9.f;
            default: return 0.f;
            }
        }

        // Runs before the base setter, so that isFramed and getBorderExtents already answer for
        // the new size while the base class applies it. Without a native window only the flag is
        // kept, and load reads it when it picks the styles.
        void WinApiWindow::updateCoversMonitor(float width, float height)
        {
            const POINT corner = {int(_area.x), int(_area.y)};
            MONITORINFO info = {};
            info.cbSize = sizeof(MONITORINFO);
            GetMonitorInfoA(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &info);
            const bool covering = width >= float(info.rcMonitor.right) && height >= float(info.rcMonitor.bottom);
            // Styles are touched only when the answer changes, so ordinary resizes cost no style
            // call.
            if (covering == _coversMonitor)
                return;
            if (_hwnd != nullptr)
            {
                const LONG style = GetWindowLongA(_hwnd, GWL_STYLE);
                SetWindowLongA(_hwnd, GWL_STYLE,
                               covering ? style | SYSTEM_CAPTION_STYLES : style & ~SYSTEM_CAPTION_STYLES);
            }
            _coversMonitor = covering;
        }

        void WinApiWindow::setSize(float width, float height)
        {
            updateCoversMonitor(width, height);
            Window::setSize(width, height);
        }

        void WinApiWindow::setWidth(float width)
        {
            // The height is not changing, so the stored one completes the size to be judged.
            updateCoversMonitor(width, _area.height);
            Window::setWidth(width);
        }

        void WinApiWindow::setHeight(float height)
        {
            updateCoversMonitor(_area.width, height);
            Window::setHeight(height);
        }

        void WinApiWindow::setAreaInParent(const qvMaths::Rectangle& area)
        {
            updateCoversMonitor(area.width, area.height);
            Window::setAreaInParent(area);
        }

        void WinApiWindow::setAreaInScreen(const qvMaths::Rectangle& area)
        {
            updateCoversMonitor(area.width, area.height);
            Window::setAreaInScreen(area);
        }

        // Does nothing on a loaded window. If the creation fails, the error is logged and the
        // component stays unloaded, so callers have to look at _loaded afterwards, as
        // setVisibility does.
        void WinApiWindow::load()
        {
            if (_loaded)
                return;
            const bool hasParent = _parentComponent != nullptr;
            HINSTANCE instance = WinApiWindowingSystem::instanceOf(this);
            const char* className =
                registerHeldClass(hasParent ? HELD_CLASS::WINDOW_PARENT : HELD_CLASS::WINDOW_CHILD, instance);
            HWND parent = hasParent ? getComponentHwnd(_parentComponent) : nullptr;

            // Neither style holds WS_VISIBLE: the window is created hidden and shown only at the
            // end, when its content is in place.
            DWORD style = WS_CHILD;
            DWORD exStyle = 0;
            if (!hasParent)
            {
                style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
                if (_decorated && !_noBorder && !_coversMonitor)
                    style |= SYSTEM_CAPTION_STYLES;
                // A window that is not an app window stays off the taskbar and does not become the
                // active window when clicked.
                exStyle = _appWindow ? WS_EX_APPWINDOW : WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
            }

            // The client area lands on the stored area: the frame goes around it.
            const qvMaths::Point extents = getBorderExtents();
            // With a framed area at 100, 100 of 400 by 300, the extents are 18 and 45: the window
            // is created at 91, 64 with a size of 418 by 345. Its client area then starts 9
            // further right and 36 further down, back at 100, 100. There is no handle yet, so
            // isMaximized is false and the restored extents apply.
            float x = _area.x;
            float y = _area.y;
            if (!hasParent)
            {
                x -= extents.x / 2.f;
                if (isFramed())
                    y -= 36.f;
            }
            HWND created = CreateWindowExA(exStyle, className, className, style, int(x), int(y),
                                           int(_area.width + extents.x), int(_area.height + extents.y), parent,
                                           nullptr, instance, nullptr);
            if (created == nullptr)
            {
                const std::string message = "Failed to create the native window. Error code returned by system : " +
                                            std::to_string(GetLastError()) + ". The window stays unloaded.";
                _parentSystem->log(message.c_str(), "WinApiWindow");
                return;
            }
            // Stored before the routing, because the message handlers work on _hwnd and may run as
            // soon as messages reach the component.
            _hwnd = created;
            routeToComponent(_hwnd, this);
            _loaded = true;

            // Label and enabled state may have been set while there was no window, so they are
            // handed to the new one here.
            if (ComponentUtils* utils = _utils())
            {
                utils->setText(this, _label);
                utils->setEnabled(this, _enabled);
            }
            // The messages sent during the creation came before the routing. This asks for the
            // frame size again, now that handleMessage can answer with the toolkit's own.
            if (!hasParent)
                refreshFrame(_hwnd);
            // Delivers an icon that setIcon made before there was a window.
            sendIcon();
            if (_layout != nullptr)
                _layout->update();
            if (_visibleOnLoad)
            {
                ShowWindow(_hwnd, SW_SHOW);
                if (!hasParent)
                {
                    SetForegroundWindow(_hwnd);
                    SetFocus(_hwnd);
                }
            }
            if (!hasParent)
            {
                // The toolkit draws the frame: the desktop manager must not paint its own over it.
                DWORD policy = DWMNCRP_DISABLED;
                DwmSetWindowAttribute(_hwnd, DWMWA_NCRENDERING_POLICY, &policy, sizeof(policy));
            }
        }

        // When the store reports false, no paint is asked for. The handle is read once, so the
        // check and the call use the same value, and InvalidateRect only marks the window: the
        // painting follows in its own WM_PAINT.
        void WinApiWindow::showPresentedPicture(const qvImages::ImageView& picture)
        {
            if (!_presented.store(picture))
                return;
            // Not erased: the picture covers what it replaces, and an erase would show between two frames.
            if (HWND hwnd = _hwnd)
                InvalidateRect(hwnd, nullptr, FALSE);
        }

        // The state is reset before the handle is destroyed. A WM_NCDESTROY that still arrives
        // then finds a handle different from _hwnd and does not run the reset a second time. The
        // icon is kept, so a later load can send it again.
        void WinApiWindow::destroyNativeWindow()
        {
            _presented.clear();
            HWND hwnd = _hwnd;
            _hwnd = nullptr;
            _loaded = false;
            _caption = CaptionState();
            _trackingMouseLeave = false;
            destroyDetachedWindow(hwnd);
        }

        void WinApiWindow::unload()
        {
            if (!_loaded)
                return;
            // The close request can refuse, and then the window stays loaded and unchanged.
            if (!_unloadCloseRequest())
                return;
            destroyNativeWindow();
        }

        // Hiding an unloaded window needs no work, while showing one loads it first. _loaded is
        // checked again afterwards because that load may fail. SW_SHOWNA shows a window that is
        // not an app window without activating it.
        void WinApiWindow::setVisibility(bool visible)
        {
            if (!_loaded)
            {
                if (!visible)
                    return;
                _loadForShowing();
            }
            if (_loaded)
                ShowWindow(_hwnd, visible ? (_appWindow ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
        }

        void WinApiWindow::updateWindow()
        {
            if (_loaded)
                RedrawWindow(_hwnd, nullptr, nullptr, FULL_REDRAW);
        }

        // Without a handle the answer is false, so border sizes asked for before load are those of
        // a restored window.
        bool WinApiWindow::isMaximized() { return _hwnd != nullptr && IsZoomed(_hwnd) == 1; }

        bool WinApiWindow::isFullscreen()
        {
            // Without a taskbar the work area is the whole monitor: a maximised window then covers the monitor
            // too, and only the request tells full screen apart.
            if (_hwnd == nullptr || !_fullscreen || IsZoomed(_hwnd) != TRUE)
                return false;
            RECT rect;
            GetWindowRect(_hwnd, &rect);
            const MONITORINFO monitor = monitorOfWindow(_hwnd);
            return rect.left <= 0 && rect.top <= 0 && rect.right >= monitor.rcMonitor.right &&
                   rect.bottom >= monitor.rcMonitor.bottom;
        }

        // Needs both a window and an icon, and whichever comes second triggers the sending: load
        // calls it for an icon set earlier, setIcon for a window loaded earlier.
        void WinApiWindow::sendIcon()
        {
            if (_hwnd == nullptr || _icon == nullptr)
                return;
            SendMessageA(_hwnd, WM_SETICON, ICON_BIG, LPARAM(_icon));
            SendMessageA(_hwnd, WM_SETICON, ICON_SMALL, LPARAM(_icon));
        }

        void WinApiWindow::setIcon(const qvImages::ImageView& image)
        {
            if (_icon != nullptr)
                DestroyIcon(_icon);
            _icon = nullptr;
            // The size is that of mip level 0, read only if the image has a level. An empty image
            // ends the method with the old icon gone and no new one.
            const unsigned int width = image.getMipCount() > 0 ? image.getWidth(0) : 0;
            const unsigned int height = image.getMipCount() > 0 ? image.getHeight(0) : 0;
            if (width == 0 || height == 0)
                return;
            HBITMAP color = createBitmapFromImage(image);
            HBITMAP mask = CreateBitmap(int(width), int(height), 1, 1, nullptr);
            ICONINFO info = {};
            info.fIcon = TRUE;
            info.hbmMask = mask;
            info.hbmColor = color;
            if (color != nullptr)
                _icon = CreateIconIndirect(&info);
            // CreateIconIndirect copies both bitmaps, so they still belong to this method and are
            // deleted whether or not the icon was made.
            if (color != nullptr)
                DeleteObject(color);
            DeleteObject(mask);
            sendIcon();
        }

        // Does nothing without a window, or when it is already in the wanted state. Changing
        // between maximised and full screen goes through the restored state.
        void WinApiWindow::setMaximized(bool maximized, bool fullscreen)
        {
            if (_hwnd == nullptr)
                return;
            const bool zoomed = IsZoomed(_hwnd) == 1;
            if (zoomed == maximized && isFullscreen() == fullscreen)
                return;
            // Set before any ShowWindow call, because WM_GETMINMAXINFO is sent while that call
            // runs and onMinMaxInfo looks at this flag.
            _fullscreenRequested = fullscreen;
            _fullscreen = false;
            if (!maximized)
            {
                ShowWindow(_hwnd, SW_SHOWNORMAL);
                return;
            }
            // Maximising a window that is already maximised would not size it anew, so it is
            // restored first.
            if (zoomed)
                ShowWindow(_hwnd, SW_SHOWNORMAL);
            ShowWindow(_hwnd, SW_SHOWMAXIMIZED);
            // Set once maximised: the restore on the way clears it.
            _fullscreen = fullscreen;
            if (fullscreen)
            {
                const RECT monitor = monitorOfWindow(_hwnd).rcMonitor;
                // Reaches 8 pixels past the monitor on each side. On a 1920 by 1080 monitor at the
                // origin the window spans -8 to 1928 and -8 to 1088, which satisfies the
                // comparisons in isFullscreen. captionRect skips the same 8 pixels in a maximised
                // window, so the caption begins at the monitor's corner.
                SetWindowPos(_hwnd, nullptr, monitor.left - 8, monitor.top - 8, monitor.right - monitor.left + 16,
                             monitor.bottom - monitor.top + 16, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            }
        }

        LRESULT WinApiWindow::onSize()
        {
            // Copied before onSized, so that the comparison below can tell a real change of size.
            const qvMaths::Rectangle before = _area;
            // Restored, the window leaves full screen: maximised again later, it fills only the work area.
            if (!isMaximized())
                _fullscreen = false;
            onSized();
            if (before.width != _area.width || before.height != _area.height)
            {
                const LONG style = GetWindowLongA(_hwnd, GWL_STYLE);
                if (isMaximized())
                {
                    // A maximised window goes without WS_BORDER, and a restored framed one gets it
                    // back. refreshFrame can cause another WM_SIZE in the middle of this. By then
                    // the style is already changed, so the nested call finds nothing to do and the
                    // recursion ends.
                    if ((style & WS_BORDER) != 0)
                    {
                        SetWindowLongA(_hwnd, GWL_STYLE, style & ~WS_BORDER);
                        refreshFrame(_hwnd);
                    }
                }
                else if (isFramed() && (style & WS_BORDER) == 0)
                {
                    SetWindowLongA(_hwnd, GWL_STYLE, style | WS_BORDER);
                    refreshFrame(_hwnd);
                }
            }
            if (_resizeCallback)
                _resizeCallback(this);
            return -1;
        }

        LRESULT WinApiWindow::onPaint(HDC dc)
        {
            // Without a given device context this is an ordinary paint. BeginPaint has the
            // background erased if needed and validates the area; without it the system would keep
            // sending WM_PAINT.
            if (dc == nullptr)
            {
                PAINTSTRUCT paint;
                HDC target = BeginPaint(_hwnd, &paint);
                _presented.paint(target);
                EndPaint(_hwnd, &paint);
                return 0;
            }
            // With a given device context there is no BeginPaint to ask for an erase, so the
            // background is filled here before the picture.
            eraseBackground(dc);
            _presented.paint(dc);
            if (isFramed())
            {
                // Only a target as wide as the whole window gets the frame.
                BITMAP target = {};
                HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
                // A framed, restored window with a client width of 400 needs a bitmap at least 418
                // wide. A narrower one has room for the client area only and is left without the
                // frame.
                if (bitmap != nullptr && GetObjectA(bitmap, sizeof(BITMAP), &target) != 0 &&
                    float(target.bmWidth) >= _area.width + getBorderExtents().x)
                    drawFrame(dc);
            }
            return 0;
        }

        // A full-screen request leaves the system's own limits in place for one message. Otherwise
        // maximising is held to the work area: with a 40 pixel taskbar at the bottom of a 1920 by
        // 1080 monitor, the largest size is 1920 by 1040.
        LRESULT WinApiWindow::onMinMaxInfo(MINMAXINFO* info)
        {
            if (_fullscreenRequested)
            {
                _fullscreenRequested = false;
                return -1;
            }
            const RECT work = monitorOfWindow(_hwnd).rcWork;
            info->ptMaxSize.x = work.right - work.left;
            info->ptMaxSize.y = work.bottom - work.top;
            info->ptMaxPosition.x = work.left;
            info->ptMaxPosition.y = work.top;
            return 0;
        }

        LRESULT WinApiWindow::onMouseMove(LPARAM lParam)
        {
            // While a caption button is hovered or pressed the window holds the mouse capture, so
            // moves over the caption arrive as client moves and have to be passed on.
            if (_caption.anyHovered() || _caption.anyPressed())
                return onCaptionMouseMove(messagePoint(lParam));
            // Leaving is tracked only if somebody wants to hear of it.
            if (_mouseLeaveCallback)
                enterHover(_hwnd, _trackingMouseLeave);
            return -1;
        }

        LRESULT WinApiWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_MOVE:
                // WM_MOVE reports the client area's corner, which is what _area stores. The signed
                // macros matter: coordinates are negative on a monitor left of or above the
                // primary one.
                _area.x = float(GET_X_LPARAM(lParam));
                _area.y = float(GET_Y_LPARAM(lParam));
                return 0;
            case WM_SIZE:
                return onSize();
            case WM_PAINT:
            case WM_PRINT:
            case WM_PRINTCLIENT:
                return onPaint(HDC(wParam));
            // Not passed on from here: the default handling would destroy the window without going
            // through unload.
            case WM_CLOSE:
                return 0;
            case WM_ERASEBKGND:
            {
                RECT client = {};
                GetClientRect(_hwnd, &client);
                // The picture will paint every pixel, so the erase is reported as done; filling
                // first would flash the background between two frames.
                if (_presented.covers(client.right, client.bottom))
                    return 1;
                return eraseBackground(HDC(wParam));
            }
            case WM_GETMINMAXINFO:
                return onMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            case WM_NCCALCSIZE:
            {
                // The system goes first because computeNonClientSize corrects its result. Only a
                // nonzero wParam means that lParam points to NCCALCSIZE_PARAMS; otherwise it is a
                // single rectangle.
                const LRESULT result = callPreviousProcedure(message, wParam, lParam);
                if (wParam != 0 && isFramed())
                    computeNonClientSize(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
                return result;
            }
            case WM_NCHITTEST:
            {
                const LRESULT hit =
                    hitTest(messagePoint(lParam));
                // Zero means that the frame code claims no part at this point, and the system
                // decides.
                return hit != 0 ? hit : callPreviousProcedure(message, wParam, lParam);
            }
            case WM_NCPAINT:
                // A window without the toolkit's frame keeps the system's.
                if (!isFramed())
                    return callPreviousProcedure(message, wParam, lParam);
                drawFrame(nullptr);
                return 0;
            case WM_NCACTIVATE:
            {
                // The default handling may draw the system's caption for the new activation state,
                // so the toolkit's frame is drawn after it.
                const LRESULT result = callPreviousProcedure(message, wParam, lParam);
                if (isFramed())
                    drawFrame(nullptr);
                return result;
            }
            case WM_NCMOUSEMOVE:
            {
                if (!isFramed())
                    return -1;
                POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                // Non-client mouse messages carry screen coordinates, while the caption code works
                // from the client origin. The caption lies above that origin, so y comes out
                // negative there.
                ScreenToClient(_hwnd, &point);
                return onCaptionMouseMove(qvMaths::Point(float(point.x), float(point.y)));
            }
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONUP:
            {
                if (!isFramed())
                    return -1;
                ClickEventData click = buildClickEventData(message, wParam, lParam);
                POINT point = {int(click.position.x), int(click.position.y)};
                ScreenToClient(_hwnd, &point);
                click.position = qvMaths::Point(float(point.x), float(point.y));
                return onCaptionClick(click);
            }
            case WM_MOUSEMOVE:
                return onMouseMove(lParam);
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                return onClientClick(buildClickEventData(message, wParam, lParam));
            case WM_MOUSELEAVE:
                if (_trackingMouseLeave)
                {
                    POINT point = {0, 0};
                    // WM_MOUSELEAVE carries no position, so the callback gets the cursor's current
                    // one, in screen coordinates.
                    GetCursorPos(&point);
                    if (_mouseLeaveCallback)
                        _mouseLeaveCallback(this, qvMaths::Point(float(point.x), float(point.y)));
                    // Tracking ends with this message, and clearing the flag lets the next move
                    // begin it again.
                    _trackingMouseLeave = false;
                }
                return -1;
            case WM_NCDESTROY:
                // Destroyed with its parent's window: the component is no longer loaded.
                if (hwnd == _hwnd)
                {
                    // The window outlives this message for a moment, and must no longer lead to
                    // the component. The close request is not asked here, since the destruction
                    // can no longer be refused.
                    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                    _hwnd = nullptr;
                    _loaded = false;
                    _caption = CaptionState();
                    _trackingMouseLeave = false;
                    _presented.clear();
                    // callPreviousProcedure takes no handle and _hwnd is already null, so the
                    // saved procedure is called with the message's own handle.
                    return CallWindowProcA(_previousProcedure, hwnd, message, wParam, lParam);
                }
                return callPreviousProcedure(message, wParam, lParam);
            default:
                return callPreviousProcedure(message, wParam, lParam);
            }
        }
    }
}
