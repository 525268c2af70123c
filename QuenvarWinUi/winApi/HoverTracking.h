#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // Asks Win32 for one WM_MOUSELEAVE when the mouse leaves the window, or withdraws that request; false
        // when Win32 refuses.
        QV_WINUI_API bool trackMouseLeave(HWND window, bool track = true);

        // Marks the mouse as over the window, asking once for the WM_MOUSELEAVE that ends it; true when it
        // has just come.
        QV_WINUI_API bool enterHover(HWND window, bool& hovered);

        // Marks the mouse as over a hot area or off it, entering as enterHover does; true when that changed.
        QV_WINUI_API bool followHover(HWND window, bool& hovered, bool inside);
    }
}
