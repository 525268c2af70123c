#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Theme.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    class Component;

    namespace winApi
    {
        // The drawing conventions every owner-drawn control of the back-end shares.
        namespace drawing
        {
            // Each channel times 255 plus one half, capped at 255.
            QV_WINUI_API COLORREF toColorRef(const Color& color);
            // The component's theme colours, else the active theme's; opaque blacks without either.
            QV_WINUI_API ThemeColors themeColorsOf(Component* component);
            // The component's font, else its system's default font; null when neither is loaded.
            QV_WINUI_API HFONT fontOf(Component* component);
            QV_WINUI_API void fillRect(HDC dc, const RECT& rect, COLORREF color);
        }
    }
}
