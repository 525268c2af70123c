#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The label painted over the background shade, aligned in the control, as one block or wrapped into
        // pieces of a fixed number of characters.
        class QV_WINUI_API WinApiStatic : public WinApiNativeControl<Static>
        {
        public:
            explicit WinApiStatic(MainSystem* system) : WinApiNativeControl<Static>(system) {}
            void setFont(Font* font) override;
            void load() override;
            void setAlignHorizontal(ALIGNMENT alignment) override;
            void setAlignVertical(ALIGNMENT alignment) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);

        private:
            void drawBlock(HDC dc, const std::string& label, int clientWidth, int clientHeight);
            void drawWrapped(HDC dc, const std::string& label, int clientWidth);
        };
    }
}
