#include <QuenvarWinUi/winApi/WinApiCheckBox.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include <algorithm>
#include <cmath>
#include <windowsx.h>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiCheckBox::setLabel(const qvMemory::StringView& label)
        {
            Component::setLabel(label);
            if (_loaded)
                _labelWidth = drawing::measureText(drawing::defaultFontOf(this), _label).cx;
        }

        void WinApiCheckBox::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("CheckBox", WS_CHILD | WS_VISIBLE))
                return;
            sendLabelAndEnabled();
            HFONT font = drawing::defaultFontOf(this);
            _lineHeight = drawing::measureText(font, "AGgjICT)", 8).cy;
            _labelWidth = drawing::measureText(font, _label).cx;
            showAsOnLoad();
        }

        void WinApiCheckBox::setChecked(bool checked)
        {
            _checked = checked;
            invalidate();
        }

        bool WinApiCheckBox::insideHitArea(LPARAM lParam) const
        {
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            return x >= 0 && y >= 0 && x <= _labelWidth + 20 && y <= _lineHeight;
        }

        LRESULT WinApiCheckBox::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_CLOSE:
                destroyWindow();
                return 0;
            case WM_ERASEBKGND:
                return eraseClient(nullptr, drawing::backgroundShade(this));
            case WM_MOUSEMOVE:
                if (followHover(_hwnd, _hovered, insideHitArea(lParam)))
                {
                    if (!_hovered)
                        _pressed = false;
                    invalidate();
                }
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                if (insideHitArea(lParam))
                {
                    if (message == WM_LBUTTONDOWN)
                    {
                        _pressed = true;
                        invalidate();
                    }
                    else if (_pressed)
                    {
                        _checked = !_checked;
                        if (_checkCallback)
                            _checkCallback(this);
                        _pressed = false;
                        invalidate();
                    }
                }
                return 1;
            case WM_MOUSELEAVE:
                _hovered = false;
                _pressed = false;
                invalidate();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiCheckBox::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const uint32_t depth = getZDepth();
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            const int top = std::max(int((_lineHeight - 14) / 2) + int(client.top) + 2, 0);
            const Color box = colors.background.getColorForDepth(_pressed ? depth + 3 : depth + 1);
            drawing::roundRectWithDcObjects(paintDc, {client.left, top, 14, top + 14}, drawing::toColorRef(box),
                                            drawing::toColorRef(_hovered ? drawing::lighter(box) : box), 2);
            if (_checked)
            {
                const COLORREF mark = drawing::toColorRef(colors.background.mix(colors.text, 0.5f));
                drawing::roundRectWithDcObjects(paintDc, {client.left + 3, top + 3, 11, top + 11}, mark, mark, 2);
            }
            if (_label.getSize() > 0)
            {
                const SIZE size = drawing::measureText(drawing::defaultFontOf(this), _label);
                RECT text = {20, 0, size.cx + 20, size.cy};
                drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
                const std::string label = labelText();
                DrawTextA(paintDc, label.c_str(), int(label.size()), &text, 0);
            }
            return 0;
        }
    }
}
