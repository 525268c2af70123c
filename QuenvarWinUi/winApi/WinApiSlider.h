#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A track line and a rounded knob; the mouse position along the track sets the value.
        class QV_WINUI_API WinApiSlider : public WinApiNativeControl<Slider>
        {
        public:
            explicit WinApiSlider(MainSystem* system) : WinApiNativeControl<Slider>(system) {}
            void load() override;
            void setMin(float value) override;
            void setMax(float value) override;
            void setCurrent(float value) override;
            void setDisplayDirection(SLIDER_DIRECTION direction) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);

        private:
            void setValueFromPoint(const qvMaths::Point& point);
            bool _hovered = false;
            bool _dragging = false;
        };
    }
}
