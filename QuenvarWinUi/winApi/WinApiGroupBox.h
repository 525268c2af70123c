#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A rounded panel with its label on top; its layout places the children below the label.
        class QV_WINUI_API WinApiGroupBox : public WinApiNativeControl<GroupBox>
        {
        public:
            explicit WinApiGroupBox(MainSystem* system) : WinApiNativeControl<GroupBox>(system) {}
            void setFont(Font* font) override;
            void setLabel(const qvMemory::StringView& label) override;
            void load() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);

        private:
            void measureLabel();
        };
    }
}
