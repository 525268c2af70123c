#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        constexpr UINT CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
        constexpr UINT SHADOWED_CLASS_STYLE = CLASS_STYLE | CS_DROPSHADOW;

        // The classes registered once per process and unregistered at its exit.
        enum class HELD_CLASS
        {
            WINDOW_PARENT,
            WINDOW_CHILD,
            TREE_VIEW_PARENT,
            TREE_VIEW_CHILD,
            IMAGE_DISPLAY
        };

        // The procedure own classes are registered with; controls replace it right after creation.
        QV_WINUI_API LRESULT CALLBACK defaultWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

        // The class name, registered on first use with the given module.
        QV_WINUI_API const char* registerHeldClass(HELD_CLASS kind, HINSTANCE instance);
        // Registers at every call; a class that exists already stays as it is.
        QV_WINUI_API void registerWindowClass(const char* name, HINSTANCE instance, UINT style = CLASS_STYLE,
                                              WNDPROC procedure = &defaultWindowProcedure);
        // Fails harmlessly while windows of the class exist.
        QV_WINUI_API void unregisterWindowClass(const char* name, HINSTANCE instance);
    }
}
