#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The system's multi-line rich edit in the theme's colours; its text is read back into the label.
        class QV_WINUI_API WinApiMultiLineEdit : public WinApiNativeControl<MultiLineEdit>
        {
        public:
            explicit WinApiMultiLineEdit(MainSystem* system) : WinApiNativeControl<MultiLineEdit>(system) {}
            void load() override;
            qvMemory::StringView getText() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

        private:
            void applyColours();
        };
    }
}
