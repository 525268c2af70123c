#include <QuenvarWinUi/winApi/WinApiControl.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiControl::routeToComponent(HWND hwnd, Component* component)
        {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(component));
            _previousProcedure = WNDPROC(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(&commonWindowProcedure)));
        }

        LRESULT WinApiControl::callPreviousProcedure(UINT message, WPARAM wParam, LPARAM lParam) const
        {
            if (_previousProcedure == nullptr)
                return DefWindowProcA(_hwnd, message, wParam, lParam);
            return CallWindowProcA(_previousProcedure, _hwnd, message, wParam, lParam);
        }
    }
}
