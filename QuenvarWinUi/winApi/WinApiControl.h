#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    class Component;

    namespace winApi
    {
        // Clears the window's user data first, so that messages sent while it goes reach no half-destroyed
        // owner, then destroys it. Nothing for a null window.
        QV_WINUI_API void destroyDetachedWindow(HWND hwnd);

        // The native side every Win32 control shares: its main window and the procedure its window class
        // had before the control routed it to the common window procedure.
        class QV_WINUI_API WinApiControl
        {
        public:
            WinApiControl() = default;
            WinApiControl(const WinApiControl&) = delete;
            WinApiControl& operator=(const WinApiControl&) = delete;
            virtual ~WinApiControl() = default;

            HWND getWindowHandle() const { return _hwnd; }
            WNDPROC getPreviousProcedure() const { return _previousProcedure; }

            // The control's own message handling; -1 leaves the message to DefWindowProcA.
            virtual LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

        protected:
            // Stores the component in the window's user data and routes the window to the common procedure,
            // keeping the class's procedure for chaining.
            void routeToComponent(HWND hwnd, Component* component);
            LRESULT callPreviousProcedure(UINT message, WPARAM wParam, LPARAM lParam) const;
            // The given procedure, or DefWindowProcA without one.
            static LRESULT callProcedure(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

            HWND _hwnd = nullptr;
            WNDPROC _previousProcedure = nullptr;
        };
    }
}
