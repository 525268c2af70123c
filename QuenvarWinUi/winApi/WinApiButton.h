#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // An owner-drawn push button: a rounded face band with the label, hover and press drawn by the
        // toolkit; a click completes on a release inside the face after a press inside it.
        class QV_WINUI_API WinApiButton : public WinApiNativeControl<Button>
        {
        public:
            explicit WinApiButton(MainSystem* system) : WinApiNativeControl<Button>(system) {}
            void load() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            // Client coordinates of the face, from the label's height in the default font.
            qvMaths::Rectangle faceArea();
            bool isHovered() const { return _hovered; }
            bool isPressed() const { return _pressed; }
            LRESULT paint(HDC dc);

        private:
            LRESULT onClick(UINT message, WPARAM wParam, LPARAM lParam);
            bool _hovered = false;
            bool _pressed = false;
        };
    }
}
