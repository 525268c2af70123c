/*
 * Gives a layout's resize strip a small window of its own and turns left-button dragging on it
 * into move reports along one axis. load() creates the window and stores the object in its user
 * data, where procedure() finds it again and passes the message on to handle(). A drag runs from
 * button down to button up, with the mouse captured. handle() and setArea() share the last pointer
 * position, because a move callback may shift the strip while the drag is still going on.
 */
#include <QuenvarWinUi/winApi/WinApiLayoutResizeHandle.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiControl.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            constexpr const char* CLASS_NAME = "RESIZE_HANDLE";

            // Null for a handle without a layout: load() then creates a popup, and handle() drops
            // right clicks.
            Component* ownerOf(const LayoutResizeHandle* handle)
            {
                return handle->_layout != nullptr ? handle->_layout->getParentComponent() : nullptr;
            }
        }

        WinApiLayoutResizeHandle::~WinApiLayoutResizeHandle() { unload(); }

        HINSTANCE WinApiLayoutResizeHandle::instance() const { return WinApiWindowingSystem::instanceOf(ownerOf(this)); }

        void WinApiLayoutResizeHandle::load()
        {
            if (_hwnd != nullptr)
                return;
            HINSTANCE module = instance();
            // CreateWindowExA looks the class up by name and module, so it must be registered
            // first, with the same module.
            registerWindowClass(CLASS_NAME, module, SHADOWED_CLASS_STYLE, &WinApiLayoutResizeHandle::procedure);
            Component* owner = ownerOf(this);
            HWND parent = owner != nullptr ? getComponentHwnd(owner) : nullptr;
            // As a child the strip is painted after the siblings beneath it. Without a parent it
            // is a popup that takes no activation on a click and has no taskbar button.
            const DWORD exStyle = parent != nullptr ? WS_EX_TRANSPARENT : WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
            const DWORD style = parent != nullptr ? WS_CHILD : WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
            _hwnd = CreateWindowExA(exStyle, CLASS_NAME, CLASS_NAME, style, int(_area.x), int(_area.y), int(_area.width),
                                    int(_area.height), parent, nullptr, module, nullptr);
            if (_hwnd == nullptr)
                return;
            // Messages sent during CreateWindowExA arrive before this pointer is stored, so
            // procedure() leaves them to the default handling.
            SetWindowLongPtrA(_hwnd, GWLP_USERDATA, LONG_PTR(this));
            // The styles lack WS_VISIBLE, so the strip appears only here, without taking
            // activation from the active window.
            ShowWindow(_hwnd, SW_SHOWNA);
        }

        void WinApiLayoutResizeHandle::unload()
        {
            unregisterWindowClass(CLASS_NAME, instance());
            if (_hwnd == nullptr)
                return;
            // The members are reset before the window goes, so messages sent during its
            // destruction meet a handle that is already unloaded and not dragging.
            HWND hwnd = _hwnd;
            _hwnd = nullptr;
            _dragging = false;
            destroyDetachedWindow(hwnd);
        }

        void WinApiLayoutResizeHandle::setArea(const qvMaths::Rectangle& area)
        {
            if (area.x == _area.x && area.y == _area.y && area.width == _area.width && area.height == _area.height)
                return;
            // Pointer reports come in the moved window's coordinates: the old point moves the other way.
            if (_dragging)
            {
                // Example: the strip moves from x 100 to 110 with the last point at 3. The point
                // becomes -7, which is also what a resting pointer reports next, so dx is 0
                // instead of -10 and the strip doesn't jump back.
                _lastDragPoint.x -= area.x - _area.x;
                _lastDragPoint.y -= area.y - _area.y;
            }
            _area = area;
            // Before load() the area is just stored; load() creates the window with it.
            if (_hwnd != nullptr)
                SetWindowPos(_hwnd, nullptr, int(area.x), int(area.y), int(area.width), int(area.height),
                             SWP_NOZORDER | SWP_NOACTIVATE);
        }

        void WinApiLayoutResizeHandle::setVisibility(bool visible)
        {
            if (_hwnd != nullptr)
                ShowWindow(_hwnd, visible ? SW_SHOWNA : SW_HIDE);
        }

        LRESULT CALLBACK WinApiLayoutResizeHandle::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            auto* handle = reinterpret_cast<WinApiLayoutResizeHandle*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            if (handle == nullptr)
                return DefWindowProcA(hwnd, message, wParam, lParam);
            const LRESULT result = handle->handle(message, wParam, lParam);
            // -1 is reserved for "not handled", so handle() can't return it as a real result.
            return result == -1 ? DefWindowProcA(hwnd, message, wParam, lParam) : result;
        }

        LRESULT WinApiLayoutResizeHandle::handle(UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SETCURSOR:
                SetCursor(LoadCursorA(nullptr, _movesHorizontally ? MAKEINTRESOURCEA(32644) : MAKEINTRESOURCEA(32645)));
                // A nonzero result ends the cursor processing, so the class cursor doesn't replace
                // this one.
                return 1;
            case WM_ERASEBKGND:
            case WM_NCHITTEST:
                // For the erase message 1 means nothing is left to erase; for the hit test it
                // means client area, so clicks arrive as client messages.
                return 1;
            case WM_MOUSEMOVE:
            {
                if (!_dragging)
                    return 0;
                const qvMaths::Point point = messagePoint(lParam);
                // Movement across the axis is dropped: on a vertically moving strip, going from
                // (5, 2) to (9, 6) reports dx 0 and dy 4.
                const float dx = _movesHorizontally ? point.x - _lastDragPoint.x : 0.f;
                const float dy = _movesHorizontally ? 0.f : point.y - _lastDragPoint.y;
                // Stored before the callback runs, so that a setArea() made in the callback
                // corrects the new point and not the old one.
                _lastDragPoint = point;
                if ((dx != 0.f || dy != 0.f) && _moveCallback)
                    _moveCallback(this, dx, dy);
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            {
                ClickEventData click = buildClickEventData(message, wParam, lParam);
                if (message == WM_LBUTTONDOWN)
                {
                    // The strip is narrow; capture keeps the moves and the release coming when the
                    // pointer runs off it.
                    SetCapture(_hwnd);
                    _lastDragPoint = click.position;
                    _dragging = true;
                    if (_activationCallback)
                        _activationCallback(this, true);
                }
                else if (message == WM_LBUTTONUP)
                {
                    _dragging = false;
                    ReleaseCapture();
                    if (_activationCallback)
                        _activationCallback(this, false);
                }
                else if (auto* window = dynamic_cast<WinApiWindow*>(ownerOf(this)))
                {
                    // A right click on the strip belongs to the window's caption handling.
                    POINT screen = {int(click.position.x), int(click.position.y)};
                    // The click is relative to the strip, so it goes through screen coordinates
                    // into the window's own before it is handed over.
                    ClientToScreen(_hwnd, &screen);
                    click.position = window->getCoordRelativeFromAbsolute(qvMaths::Point(float(screen.x), float(screen.y)));
                    window->onClientClick(click);
                    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
                }
                return 0;
            }
            default:
                return -1;
            }
        }
    }
}
