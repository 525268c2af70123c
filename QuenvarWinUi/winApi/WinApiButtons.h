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
