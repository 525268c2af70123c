#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        // A track line and a rounded knob; the mouse position along the track sets the value. The track says
        // nothing of the number it stands for, so a tip beside the knob writes it while the mouse is over the
        // slider or drags it.
        class QV_WINUI_API WinApiSlider : public WinApiNativeControl<Slider>
        {
        public:
            explicit WinApiSlider(MainSystem* system) : WinApiNativeControl<Slider>(system) {}
            ~WinApiSlider() override;
            void load() override;
            void unload() override;
            void setMin(float value) override;
            void setMax(float value) override;
            void setCurrent(float value) override;
            void setDisplayDirection(SLIDER_DIRECTION direction) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);
            // The tip window, null before the load.
            HWND getValueTip() const { return _tip; }

        private:
            void setValueFromPoint(const qvMaths::Point& point);
            void createValueTip();
            void destroyValueTip();
            LRESULT handleTipMessage(HWND tip, UINT message, WPARAM wParam, LPARAM lParam);
            static constexpr int TIP_PADDING = 4;
            // What the tip says: the current value in the range.
            std::string valueText() const;
            // Writes the current value into the tip and places it under the knob.
            void showValueTip();
            void refreshValueTip();
            void hideValueTip();
            HWND _tip = nullptr;
            bool _tipShown = false;
            bool _hovered = false;
            bool _dragging = false;
        };
    }
}
