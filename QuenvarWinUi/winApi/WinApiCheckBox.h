#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        class QV_WINUI_API WinApiCheckBox : public WinApiNativeControl<CheckBox>
        {
        public:
            explicit WinApiCheckBox(MainSystem* system) : WinApiNativeControl<CheckBox>(system) {}
            void setLabel(const qvMemory::StringView& label) override;
            void load() override;
            bool isChecked() override { return _checked; }
            // Calls no callback.
            void setChecked(bool checked) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);
            int32_t getLineHeight() const { return _lineHeight; }

        private:
            bool insideHitArea(LPARAM lParam) const;
            int32_t _lineHeight = 0;
            int32_t _labelWidth = 0;
            bool _hovered = false;
            bool _pressed = false;
            bool _checked = false;
        };
    }
}
