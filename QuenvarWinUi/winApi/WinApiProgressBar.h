/*
 * Joins the progress bar's data to one native window through the shared base template;
 * constructing the object creates no window, which waits for load.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The system's progress bar.
        class QV_WINUI_API WinApiProgressBar : public WinApiNativeControl<ProgressBar>
        {
        public:
            explicit WinApiProgressBar(MainSystem* system) : WinApiNativeControl<ProgressBar>(system) {}
            void load() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
        };
    }
}
