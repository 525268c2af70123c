/*
 * Draws a titled panel and keeps the measured size of its label up to date. The label is measured
 * on load, on a font change, on a label change once loaded, and again during painting, with each
 * result going to the shared label size. Window messages arrive in handleMessage, which handles
 * sizing, painting, closing and erasing itself and passes the others on.
 */
#include <QuenvarWinUi/winApi/WinApiGroupBox.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>

#include <algorithm>
#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiGroupBox::measureLabel()
        {
            if (_label.getSize() == 0)
                return;
            const SIZE size = drawing::measureText(drawing::fontOf(this), _label);
            _labelSize = qvMaths::Point(float(size.cx), float(size.cy));
        }

        void WinApiGroupBox::setFont(Font* font)
        {
            // The font is stored before measuring, because the measurement looks up the
            // component's current font.
            storeFont(font);
            measureLabel();
        }

        void WinApiGroupBox::setLabel(const qvMemory::StringView& label)
        {
            Component::setLabel(label);
            // Before loading there is no window to repaint, and load measures the label itself.
            if (_loaded)
            {
                measureLabel();
                invalidate();
            }
        }

        void WinApiGroupBox::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("GroupBox", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX))
                return;
            sendEnabled();
            // Measured before the layout update, since the children are placed below the label and
            // need its height.
            measureLabel();
            if (_layout != nullptr)
                _layout->update();
            showAsOnLoad();
        }

        LRESULT WinApiGroupBox::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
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
                return eraseClient(HDC(wParam), drawing::backgroundShade(this));
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiGroupBox::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc, false);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            // The whole client area gets the surrounding shade first, so that the corners cut off
            // by the rounded panel blend in.
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            // The null pen leaves the panel without an outline, and the DC brush takes its colour
            // from SetDCBrushColor without a brush having to be created and deleted.
            HGDIOBJ previousPen = SelectObject(paintDc, GetStockObject(NULL_PEN));
            HGDIOBJ previousBrush = SelectObject(paintDc, GetStockObject(DC_BRUSH));
            SetDCBrushColor(paintDc, drawing::backgroundAt(this, getZDepth()));
            RoundRect(paintDc, client.left, client.top, client.right, client.bottom, 5, 5);
            SelectObject(paintDc, previousBrush);
            SelectObject(paintDc, previousPen);
            if (_label.getSize() > 0)
            {
                HFONT font = drawing::fontOf(this);
                if (font != nullptr)
                    SelectObject(paintDc, font);
                const SIZE size = drawing::measureText(font, _label);
                _labelSize = qvMaths::Point(float(size.cx), float(size.cy));
                // The text starts 5 pixels in and is clipped 2 pixels before the right edge. A
                // label 80 wide ends at 85 in a box 200 wide, but at 58 in a box 60 wide.
                RECT text = {5, 0, std::min(LONG(size.cx + 5), LONG(_area.width - 2.f)),
                             std::min(LONG(size.cy), LONG(_area.height))};
                SetBkMode(paintDc, TRANSPARENT);
                SetTextColor(paintDc, drawing::toColorRef(drawing::themeColorsOf(this).text));
                const std::string label = labelText();
                DrawTextA(paintDc, label.c_str(), int(label.size()), &text, 0);
            }
            return 0;
        }
    }
}
