/*
 * Implements three controls drawn by the toolkit: a push button, a check box and a group box. Each
 * load returns early when already loaded, creates the native window, and then sends state and
 * measures text where the control needs it before showing the window. The button and the check box
 * keep hover and press flags that mouse messages change; a change invalidates the window, and
 * paint reads the flags back. The group box takes no mouse input of its own and mainly keeps its
 * label size current.
 */
#include <QuenvarWinUi/winApi/WinApiButtons.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <algorithm>
#include <cmath>
#include <windowsx.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // All four edges count as inside: an area at x 10 with width 50 accepts both 10 and
            // 60.
            bool contains(const qvMaths::Rectangle& area, float x, float y)
            {
                return x >= area.x && x <= area.x + area.width && y >= area.y && y <= area.y + area.height;
            }
        }

        // Button -------------------------------------------------------------------------------------------

        void WinApiButton::load()
        {
            if (_loaded)
                return;
            // The state and label calls below need a window, so a failed creation ends the load
            // here.
            if (!createWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, POPUP_STYLE | BS_OWNERDRAW,
                              parentWindow()))
                return;
            sendLabelAndEnabled();
            showAsOnLoad();
            invalidate();
        }

        qvMaths::Rectangle WinApiButton::faceArea()
        {
            // The label's height in the default font drives the face, so painting and hit testing
            // agree as long as both come through here.
            const SIZE label = drawing::measureText(drawing::defaultFontOf(this), _label);
            return controlGeometry::buttonFace(_area.width, _area.height, float(label.cy));
        }

        LRESULT WinApiButton::onClick(UINT message, WPARAM wParam, LPARAM lParam)
        {
            const ClickEventData click = buildClickEventData(message, wParam, lParam);
            if (contains(faceArea(), click.position.x, click.position.y))
            {
                // Only a release that ends a press inside the face is a click.
                const bool completes = !click.pressed && _pressed;
                // completes must be worked out first, since this line replaces the press it
                // depends on. Setting the flag before the callback means isPressed reads false
                // inside it.
                _pressed = click.pressed;
                if (click.pressed)
                    SetCapture(_hwnd);
                else
                    ReleaseCapture();
                // The callback may be unset. It runs after capture is released, so it can open
                // another window without this one holding the mouse; the button must still exist
                // when it returns, as invalidate follows.
                if (completes && _clickCallback)
                    _clickCallback(this);
            }
            else
            {
                // Letting go off the face cancels the press, and so does a new press there.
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
                // Win32 sends 1 in wParam when the window is being enabled and 0 when disabled;
                // the flag picks the ink in paint.
                _enabled = wParam == 1;
                invalidate();
                return 0;
            // Skipped because paint covers the whole client area, surround included, and a
            // separate erase would flicker.
            case WM_ERASEBKGND:
                return 0;
            case WM_CLOSE:
                destroyWindow();
                return 0;
            case WM_DRAWITEM:
                // The device context belongs to the sender of the message, so paint draws on it
                // without BeginPaint.
                return paint(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hDC);
            case WM_PRINT:
                paint(HDC(wParam));
                return 1;
            case WM_MOUSEMOVE:
            {
                const bool inside = contains(faceArea(), float(GET_X_LPARAM(lParam)), float(GET_Y_LPARAM(lParam)));
                // Acts on the crossing alone, so moves within the face neither repaint nor ask for
                // another leave message.
                if (inside && !_hovered)
                {
                    drawing::trackMouseLeave(_hwnd);
                    _hovered = true;
                    invalidate();
                }
                else if (!inside && _hovered)
                {
                    // The press flag survives, so returning to the face with the button still down
                    // shows the highlight again and can complete the click.
                    _hovered = false;
                    invalidate();
                }
                return 1;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                return onClick(message, wParam, lParam);
            case WM_MOUSELEAVE:
                _hovered = false;
                // Leaving the window, unlike leaving just the face, also ends the press.
                _pressed = false;
                invalidate();
                return 1;
            case WM_NCDESTROY:
                return forgetDestroyedWindow(hwnd, message, wParam, lParam);
            default:
                return callPreviousProcedure(message, wParam, lParam);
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
            // The surround lies one depth below the face and a hovered face one above it: for
            // z-depth 2 these are depths 1, 2 and 3.
            COLORREF faceColor = drawing::backgroundAt(this, _hovered ? depth + 1 : depth);
            if (_hovered && _pressed)
                faceColor = drawing::toColorRef(colors.highlight);
            // Brush and pen share one colour, so the rounded face has no visible outline.
            drawing::roundRectWithDcObjects(paintDc, face, faceColor, faceColor, 2);
            if (_label.getSize() > 0)
            {
                const SIZE size = drawing::measureText(drawing::defaultFontOf(this), _label);
                SetTextColor(paintDc, drawing::toColorRef(_enabled ? colors.text : drawing::halfIntensity(colors.text)));
                SetBkMode(paintDc, TRANSPARENT);
                // Without a loaded font the device context keeps the one it already has.
                if (HFONT font = drawing::fontOf(this))
                    SelectObject(paintDc, font);
                RECT text;
                // Half the face width plus its left edge, less half the text width, with the
                // fraction cut off: a face from 0 to 101 and text 40 wide start the text at 30.5,
                // so 30.
                text.left = LONG(std::trunc(float(face.right - face.left) * 0.5f + float(face.left) - float(size.cx) * 0.5f));
                text.right = text.left + size.cx;
                text.top = LONG(std::trunc(float(face.bottom - face.top) * 0.5f + float(face.top) - float(size.cy) * 0.5f));
                text.bottom = text.top + size.cy;
                const std::string label = labelText();
                DrawTextA(paintDc, label.c_str(), int(label.size()), &text, 0);
            }
            return 1;
        }

        // Check box ----------------------------------------------------------------------------------------

        void WinApiCheckBox::setLabel(const qvMemory::StringView& label)
        {
            // The base call has to come first because the width is measured from _label. Before
            // loading, the measurement is left to load.
            Component::setLabel(label);
            if (_loaded)
                _labelWidth = drawing::measureText(drawing::defaultFontOf(this), _label).cx;
        }

        void WinApiCheckBox::load()
        {
            if (_loaded)
                return;
            // The class must be registered before createWindow can name it.
            registerWindowClass("CheckBox", WinApiWindowingSystem::instanceOf(this));
            if (!createWindow("CheckBox", "CheckBox", WS_CHILD | WS_VISIBLE, POPUP_STYLE, parentWindow()))
                return;
            sendLabelAndEnabled();
            HFONT font = drawing::defaultFontOf(this);
            // Measures a fixed text rather than the label, so an empty label still leaves a line
            // height for the box position and the hit area.
            _lineHeight = drawing::measureText(font, "AGgjICT)", 8).cy;
            _labelWidth = drawing::measureText(font, _label).cx;
            showAsOnLoad();
        }

        // Sets the state from code without running the check callback, which a click alone does in
        // this class. A callback can therefore call it without starting a loop.
        void WinApiCheckBox::setChecked(bool checked)
        {
            _checked = checked;
            invalidate();
        }

        bool WinApiCheckBox::insideHitArea(LPARAM lParam) const
        {
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            // The 20 matches the text's left edge in paint, so box, gap and label all react. With
            // a label 60 wide and a line height of 16, x from 0 to 80 and y from 0 to 16 are
            // inside.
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
                // WM_PRINT carries a device context in wParam. WM_PAINT normally carries none, and
                // PaintTarget then gets one from BeginPaint.
                return paint(HDC(wParam));
            case WM_CLOSE:
                destroyWindow();
                return 0;
            case WM_ERASEBKGND:
                return eraseClient(nullptr, drawing::backgroundShade(this));
            case WM_MOUSEMOVE:
            {
                const bool inside = insideHitArea(lParam);
                if (inside && !_hovered)
                {
                    drawing::trackMouseLeave(_hwnd);
                    _hovered = true;
                    invalidate();
                }
                else if (!inside && _hovered)
                {
                    _hovered = false;
                    // Unlike the button, the check box drops the press as soon as the mouse leaves
                    // the hit area, so coming back and releasing doesn't toggle it.
                    _pressed = false;
                    invalidate();
                }
                return 1;
            }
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
                        // The state flips before the callback, which therefore reads the new
                        // value.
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
            case WM_NCDESTROY:
                return forgetDestroyedWindow(hwnd, message, wParam, lParam);
            default:
                return callPreviousProcedure(message, wParam, lParam);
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
            // Centres the 14-pixel box on the text line and moves it down by 2, never above the
            // client area. A line height of 16 gives 1 + 2 = 3; a height of 8 gives -3 + 2 = -1,
            // raised to 0.
            const int top = std::max(int((_lineHeight - 14) / 2) + int(client.top) + 2, 0);
            const Color box = colors.background.getColorForDepth(_pressed ? depth + 3 : depth + 1);
            // The outline matches the fill until the mouse hovers, when the lighter shade makes it
            // show as a border.
            drawing::roundRectWithDcObjects(paintDc, {client.left, top, 14, top + 14}, drawing::toColorRef(box),
                                            drawing::toColorRef(_hovered ? drawing::lighter(box) : box), 2);
            if (_checked)
            {
                const COLORREF mark = drawing::toColorRef(colors.background.mix(colors.text, 0.5f));
                // From 3 to 11 within a box from 0 to 14, the mark leaves a margin of 3 on each
                // side. It must follow the box, which would otherwise cover it.
                drawing::roundRectWithDcObjects(paintDc, {client.left + 3, top + 3, 11, top + 11}, mark, mark, 2);
            }
            if (_label.getSize() > 0)
            {
                const SIZE size = drawing::measureText(drawing::defaultFontOf(this), _label);
                // The text starts 6 pixels after the box ends at 14. A change to this 20 has to be
                // made in insideHitArea too.
                RECT text = {20, 0, size.cx + 20, size.cy};
                SetBkMode(paintDc, TRANSPARENT);
                SetTextColor(paintDc, drawing::toColorRef(colors.text));
                if (HFONT font = drawing::fontOf(this))
                    SelectObject(paintDc, font);
                const std::string label = labelText();
                DrawTextA(paintDc, label.c_str(), int(label.size()), &text, 0);
            }
            return 0;
        }

        // Group box ----------------------------------------------------------------------------------------

        void WinApiGroupBox::measureLabel()
        {
            // An empty label keeps the size measured last, so _labelSize alone doesn't tell
            // whether there is a label.
            if (_label.getSize() == 0)
                return;
            // Uses the component's own font first, where the button and the check box measure with
            // the default one, so a font change alters the result.
            const SIZE size = drawing::measureText(drawing::fontOf(this), _label);
            _labelSize = qvMaths::Point(float(size.cx), float(size.cy));
        }

        void WinApiGroupBox::setFont(Font* font)
        {
            // The font must be stored before measuring, because fontOf looks it up on the
            // component.
            storeFont(font);
            measureLabel();
        }

        void WinApiGroupBox::setLabel(const qvMemory::StringView& label)
        {
            Component::setLabel(label);
            // Before loading, only the text is stored; load measures it once the window exists.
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
            registerWindowClass("GroupBox", WinApiWindowingSystem::instanceOf(this));
            if (!createWindow("GroupBox", "GroupBox", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, POPUP_STYLE,
                              parentWindow()))
                return;
            sendEnabled();
            // Measured before the layout update, so _labelSize is current when the layout runs.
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
            case WM_NCDESTROY:
                return forgetDestroyedWindow(hwnd, message, wParam, lParam);
            default:
                return callPreviousProcedure(message, wParam, lParam);
            }
        }

        LRESULT WinApiGroupBox::paint(HDC dc)
        {
            // Unbuffered: the frame and label go straight to the device context, without an
            // off-screen bitmap.
            drawing::PaintTarget target(_hwnd, dc, false);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            // The null pen leaves out the outline, and the DC brush must be selected for the
            // colour set below to take effect. The earlier objects are kept so they can be put
            // back after the shape.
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
                // Measured again with the font in use now, so _labelSize matches what is drawn
                // even if the font became available after load.
                _labelSize = qvMaths::Point(float(size.cx), float(size.cy));
                // The text starts at 5 and is cut off 2 pixels before the right edge. In a box 100
                // wide, a label of 40 ends at 45, while one of 120 is limited to 98. The height is
                // limited to the box in the same way.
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
