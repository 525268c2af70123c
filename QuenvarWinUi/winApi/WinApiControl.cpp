/*
 * Destroys, subclasses and chains Win32 windows for the controls. Routing a window saves the
 * procedure it had, and the chaining call later hands messages to that one, or to DefWindowProcA
 * when none was saved.
 */
#include <QuenvarWinUi/winApi/WinApiControl.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>

namespace qvWinUi
{
    namespace winApi
    {
        void destroyDetachedWindow(HWND hwnd)
        {
            if (hwnd == nullptr)
                return;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }

        void WinApiControl::routeToComponent(HWND hwnd, Component* component)
        {
            // The component goes in first, so the first message that reaches the common procedure
            // already finds its owner.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(component));
            _previousProcedure = WNDPROC(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(&commonWindowProcedure)));
        }

        LRESULT WinApiControl::callPreviousProcedure(UINT message, WPARAM wParam, LPARAM lParam) const
        {
            return callProcedure(_previousProcedure, _hwnd, message, wParam, lParam);
        }

        LRESULT WinApiControl::callProcedure(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (procedure == nullptr)
                return DefWindowProcA(hwnd, message, wParam, lParam);
            return CallWindowProcA(procedure, hwnd, message, wParam, lParam);
        }
    }
}
