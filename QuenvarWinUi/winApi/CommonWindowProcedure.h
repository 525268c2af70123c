#pragma once

#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    class Component;

    namespace winApi
    {
        // The procedure of every control's window: component callbacks, close requests, the control's own
        // handler and the notifications a parent receives for its children.
        QV_WINUI_API LRESULT CALLBACK commonWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
        QV_WINUI_API WNDPROC getCommonWindowProcedure();
        // The control's handler for the message; -1 when none took it.
        QV_WINUI_API LRESULT dispatchComponentMessage(Component* component, HWND hwnd, UINT message, WPARAM wParam,
                                                      LPARAM lParam);
        // The component stored in a window's user data, or nullptr.
        QV_WINUI_API Component* componentOfWindow(HWND hwnd);

        // The point a mouse message carries in the signed 16-bit words of lParam.
        QV_WINUI_API qvMaths::Point messagePoint(LPARAM lParam);
        // Position as the message carries it.
        QV_WINUI_API ClickEventData buildClickEventData(UINT message, WPARAM wParam, LPARAM lParam);
        // lParam carries a screen point; the event has it in the component's client coordinates.
        QV_WINUI_API WheelEventData buildWheelEventData(Component* component, WPARAM wParam, LPARAM lParam);
    }
}
