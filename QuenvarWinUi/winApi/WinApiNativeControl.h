#pragma once

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiControl.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        constexpr DWORD POPUP_STYLE = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

        // A control's data class joined to its one native window: creation as a child of the parent
        // component's window (a pop-up without one), routing to the common procedure, and destruction.
        template <class Data>
        class WinApiNativeControl : public Data, public WinApiControl
        {
        public:
            explicit WinApiNativeControl(MainSystem* system) : Data(system) {}
            ~WinApiNativeControl() override { destroyWindow(); }

            // No close request: only windows ask it.
            void unload() override { destroyWindow(); }

        protected:
            // A failed creation leaves the control unloaded and says so.
            bool createWindow(const char* className, const char* title, DWORD childStyle, DWORD popupStyle,
                              HWND parent)
            {
                return createWindowEx(0, className, title, parent != nullptr ? childStyle : popupStyle, parent);
            }

            bool createWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, HWND parent)
            {
                const qvMaths::Rectangle area = this->_area;
                HWND created = CreateWindowExA(exStyle, className, title, style, int(area.x), int(area.y),
                                               int(area.width), int(area.height), parent, nullptr,
                                               WinApiWindowingSystem::instanceOf(this), nullptr);
                if (created == nullptr)
                {
                    const std::string message = std::string("Failed to create the native window of class '") +
                                                className + "'. Error code returned by system : " +
                                                std::to_string(GetLastError()) + ". The control stays unloaded.";
                    this->_parentSystem->log(message.c_str(), "WinApiComponentUtils");
                    return false;
                }
                _hwnd = created;
                routeToComponent(_hwnd, this);
                this->_loaded = true;
                return true;
            }

            // A window of the control's own class, registered here, titled with the class name: a child of the
            // parent's window, else a pop-up.
            bool createWindowOfOwnClass(const char* className, DWORD childStyle)
            {
                registerWindowClass(className, WinApiWindowingSystem::instanceOf(this));
                return createWindow(className, className, childStyle, POPUP_STYLE, parentWindow());
            }

            HWND parentWindow() const
            {
                return this->_parentComponent != nullptr ? getComponentHwnd(this->_parentComponent) : nullptr;
            }

            void sendLabelAndEnabled()
            {
                if (ComponentUtils* utils = this->_utils())
                {
                    utils->setText(this, this->_label);
                    utils->setEnabled(this, this->_enabled);
                }
            }

            void sendEnabled()
            {
                if (ComponentUtils* utils = this->_utils())
                    utils->setEnabled(this, this->_enabled);
            }

            void showAsOnLoad() { ShowWindow(_hwnd, this->_visibleOnLoad ? SW_SHOW : SW_HIDE); }

            void invalidate()
            {
                if (_hwnd != nullptr)
                    RedrawWindow(_hwnd, nullptr, nullptr, RDW_INVALIDATE);
            }

            void destroyWindow()
            {
                HWND hwnd = _hwnd;
                _hwnd = nullptr;
                this->_loaded = false;
                destroyDetachedWindow(hwnd);
            }

            // The window went with its parent's: the control is no longer loaded.
            LRESULT forgetDestroyedWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
            {
                const WNDPROC previous = _previousProcedure;
                if (hwnd == _hwnd)
                {
                    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                    _hwnd = nullptr;
                    this->_loaded = false;
                }
                return callProcedure(previous, hwnd, message, wParam, lParam);
            }

            // Every message the control's own handling leaves: the class's procedure has it, and the control
            // learns of its window's end.
            LRESULT passOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
            {
                if (message == WM_NCDESTROY)
                    return forgetDestroyedWindow(hwnd, message, wParam, lParam);
                return callPreviousProcedure(message, wParam, lParam);
            }

            // The point, in client coordinates, lies within the control's extent, edges included.
            bool insideOwnArea(const qvMaths::Point& point) const
            {
                return qvMaths::Rectangle(0.f, 0.f, this->_area.width, this->_area.height).pointInside(point);
            }

            // Stores the font and repaints a shown window at once.
            void storeFont(Font* font)
            {
                this->_font = font;
                if (!this->_loaded)
                    return;
                if (ComponentUtils* utils = this->_utils(); utils != nullptr && utils->isVisible(this))
                    this->updateWindow();
            }

            // Fills the client area on the given device context, or on the window's own without one.
            LRESULT eraseClient(HDC given, COLORREF color) const
            {
                HDC dc = given != nullptr ? given : GetDC(_hwnd);
                RECT client = {0, 0, 0, 0};
                GetClientRect(_hwnd, &client);
                HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
                SetDCBrushColor(dc, color);
                FillRect(dc, &client, HBRUSH(GetStockObject(DC_BRUSH)));
                SelectObject(dc, previous);
                if (given == nullptr)
                    ReleaseDC(_hwnd, dc);
                return 1;
            }

            std::string labelText() const
            {
                return std::string(this->_label.getData() != nullptr ? this->_label.getData() : "",
                                   this->_label.getSize());
            }
        };
    }
}
