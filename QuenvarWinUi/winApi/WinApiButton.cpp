/*
 * Runs an owner-drawn push button on a native BUTTON window. Mouse messages update the hover and
 * press flags and invalidate the window, and the resulting WM_DRAWITEM reaches paint, which picks
 * the colours from those flags. Hit testing and painting both take the face from faceArea, so the
 * clickable area matches the drawn one.
 */
#include <QuenvarWinUi/winApi/WinApiButton.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include <algorithm>
#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiButton::load()
        {
            if (_loaded)
                return;
            if (!createWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, POPUP_STYLE | BS_OWNERDRAW,
                              parentWindow()))
                return;
            sendLabelAndEnabled();
            showAsOnLoad();
            invalidate();
        }

        qvMaths::Rectangle WinApiButton::faceArea()
        {
            // The face is worked out afresh on each call, so it follows label and size changes
            // without a cached copy to update.
            const SIZE label = drawing::measureText(drawing::defaultFontOf(this), _label);
            return controlGeometry::buttonFace(_area.width, _area.height, float(label.cy));
        }

        LRESULT WinApiButton::onClick(UINT message, WPARAM wParam, LPARAM lParam)
        {
            const ClickEventData click = buildClickEventData(message, wParam, lParam);
            if (faceArea().pointInside(click.position))
            {
                // Only a release that ends a press inside the face is a click.
                const bool completes = !click.pressed && _pressed;
                // The earlier press is read into completes before this line overwrites it. The
                // flag is also settled before the callback runs, so isPressed is already false
                // there.
                _pressed = click.pressed;
                if (click.pressed)
                    SetCapture(_hwnd);
                else
                    ReleaseCapture();
                if (completes && _clickCallback)
                    _clickCallback(this);
            }
            else
            {
                // A press or release off the face drops the pending press, so dragging off and
                // letting go doesn't click.
                _pressed = false;
                ReleaseCapture();
            }
            invalidate();
            return 0;
        }

        LRESULT WinApiButton::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_ENABLE:
                _enabled = wParam == 1;
                invalidate();
                return 0;
            // Nothing is erased because paint fills the whole client area; erasing first would
            // flicker.
            case WM_ERASEBKGND:
                return 0;
            case WM_CLOSE:
                destroyWindow();
                return 0;
            case WM_DRAWITEM:
                return paint(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hDC);
            case WM_PRINT:
                paint(HDC(wParam));
                return 1;
            case WM_MOUSEMOVE:
                // The press flag is left alone here, so a press may slide off the face and back
                // and still click.
                if (followHover(_hwnd, _hovered, faceArea().pointInside(messagePoint(lParam))))
                    invalidate();
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                return onClick(message, wParam, lParam);
            case WM_MOUSELEAVE:
                _hovered = false;
                _pressed = false;
                invalidate();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiButton::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const uint32_t depth = getZDepth();
            const qvMaths::Rectangle area = faceArea();
            const RECT face = {int(area.x), int(area.y), int(area.x + area.width), int(area.y + area.height)};
            drawing::fillWithDcBrush(paintDc, target.client(), drawing::backgroundShade(this));
            // Depth sets the layers apart: at z-depth 2 the surround uses depth 1, the face depth
            // 2 and a hovered face depth 3.
            COLORREF faceColor = drawing::backgroundAt(this, _hovered ? depth + 1 : depth);
            // Both flags are needed, so a held button loses the highlight while the mouse is off
            // its face.
            if (_hovered && _pressed)
                faceColor = drawing::toColorRef(colors.highlight);
            drawing::roundRectWithDcObjects(paintDc, face, faceColor, faceColor, 2);
            if (_label.getSize() > 0)
            {
                const SIZE size = drawing::measureText(drawing::defaultFontOf(this), _label);
                const Color ink = _enabled ? colors.text : drawing::halfIntensity(colors.text);
                drawing::selectTextStyle(paintDc, this, drawing::toColorRef(ink));
                RECT text;
                // Centres the text and cuts off the fraction. A face from 10 to 110 with text 41
                // wide gives 50 + 10 - 20.5 = 39.5, so the text runs from 39 to 80.
                text.left = LONG(std::trunc(float(face.right - face.left) * 0.5f + float(face.left) - float(size.cx) * 0.5f));
                text.right = text.left + size.cx;
                text.top = LONG(std::trunc(float(face.bottom - face.top) * 0.5f + float(face.top) - float(size.cy) * 0.5f));
                text.bottom = text.top + size.cy;
                const std::string label = labelText();
                DrawTextA(paintDc, label.c_str(), int(label.size()), &text, 0);
            }
            return 1;
        }
    }
}
