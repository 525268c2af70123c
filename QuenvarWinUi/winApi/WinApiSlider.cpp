/*
 * Draws a slider in a window of its own and turns mouse positions along the track into a value,
 * while a second window, the tip, writes that value as text. Messages of both windows arrive in
 * handleMessage, which sends the tip's on to handleTipMessage. A press or a drag goes through
 * setValueFromPoint, which stores the value, moves the tip and then notifies the callback;
 * setCurrent takes a value from code without notifying. Painting and tip placement both derive the
 * knob's position from _current, _min and _max, so neither stores it. _hovered and _dragging
 * together decide how long the tip stays up.
 */
#include <QuenvarWinUi/winApi/WinApiSlider.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // Whatever is not one of the two horizontal directions counts as vertical, so paint
            // and showValueTip resolve the direction through effectiveSliderDirection before they
            // ask.
            bool horizontal(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_HORIZONTAL_RIGHT; }
            // Forward means that the minimum lies at the left or top end, so the knob moves right
            // or down as the value grows.
            bool forward(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_VERTICAL_TOP; }
        }

        // A repeated call does nothing once _loaded is set. If the slider's own window cannot be
        // created, no tip is created either; a failed tip, on the other hand, does not stop the
        // load.
        void WinApiSlider::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("Slider", WS_CHILD | WS_VISIBLE))
                return;
            createValueTip();
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        // The tip is not a child of the slider's window, so it does not go away with that window
        // and needs this call of its own. After an unload _tip is already null here.
        WinApiSlider::~WinApiSlider() { destroyValueTip(); }

        void WinApiSlider::unload()
        {
            destroyValueTip();
            destroyWindow();
        }

        void WinApiSlider::createValueTip()
        {
            // A window of its own, drawn by the slider in the theme's colours like every other control. A child
            // of the slider's parent, above its siblings: a pop-up would depend on a window manager to stay in
            // front of the main window. A slider without a parent window gets a pop-up.
            HWND parent = parentWindow();
            const DWORD style = parent != nullptr ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP;
            const DWORD exStyle = parent != nullptr ? 0 : WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
            // Created without WS_VISIBLE and with no size: showValueTip measures the text, then
            // sizes, places and shows the window.
            _tip = CreateWindowExA(exStyle, "Slider", "", style, 0, 0, 0, 0, parent, nullptr,
                                   WinApiWindowingSystem::instanceOf(this), nullptr);
            _tipShown = false;
            if (_tip == nullptr)
            {
                // Not fatal: _tip stays null, and the methods that show, refresh or hide the tip
                // return early on null.
                _parentSystem->log("Failed to create the value tip of a slider; the slider shows no number.",
                                   "WinApiComponentUtils");
                return;
            }
            // The object is stored before the procedure is replaced, so that it is already there
            // when commonWindowProcedure gets its first message. An integer carries no type, so
            // the cast to Component settles which base address is stored.
            SetWindowLongPtrA(_tip, GWLP_USERDATA, LONG_PTR(static_cast<Component*>(this)));
            SetWindowLongPtrA(_tip, GWLP_WNDPROC, LONG_PTR(&commonWindowProcedure));
            refreshValueTip();
        }

        void WinApiSlider::destroyValueTip()
        {
            destroyDetachedWindow(_tip);
            _tip = nullptr;
            _tipShown = false;
        }

        // Also serves to move a tip that is already up: it recomputes the knob's position and the
        // text size on each call. It needs the slider's window as well as the tip, since the
        // anchor starts out in the slider's client coordinates.
        void WinApiSlider::showValueTip()
        {
            if (_tip == nullptr || _hwnd == nullptr)
                return;
            refreshValueTip();
            RECT client = {};
            GetClientRect(_hwnd, &client);
            const SLIDER_DIRECTION direction = controlGeometry::effectiveSliderDirection(
                _displayDirection, client.right - client.left, client.bottom - client.top);
            const bool isHorizontal = horizontal(direction);
            const int extent = isHorizontal ? client.right - client.left : client.bottom - client.top;
            // The same knob calculation as in paint, with 0 as origin because a client area starts
            // there. For a knob at 50 in a horizontal slider 20 high, the anchor is (50, 22), just
            // under the slider; a vertical slider has its tip to the right.
            const int k = controlGeometry::sliderKnobPosition(_current, _min, _max, forward(direction), extent, 0);
            POINT anchor = isHorizontal ? POINT{k, client.bottom + 2} : POINT{client.right + 2, k};
            const bool child = (GetWindowLongA(_tip, GWL_STYLE) & WS_CHILD) != 0;
            // Into the tip's own coordinates: its parent's client area, or the screen for a pop-up.
            MapWindowPoints(_hwnd, child ? GetParent(_tip) : nullptr, &anchor, 1);
            const std::string text = valueText();
            const SIZE measured = drawing::measureText(drawing::fontOf(this), text.c_str(), text.size());
            // Text measuring 20 by 13 gives a tip of 28 by 17, which leaves 4 at each side and 2
            // above and below once WM_PAINT centres it. SWP_NOACTIVATE keeps the focus where it
            // is, so a tip that appears on hover does not interrupt typing elsewhere.
            SetWindowPos(_tip, child ? HWND_TOP : HWND_TOPMOST, anchor.x, anchor.y, measured.cx + 2 * TIP_PADDING,
                         measured.cy + TIP_PADDING, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            _tipShown = true;
            RedrawWindow(_tip, nullptr, nullptr, RDW_INVALIDATE);
        }

        std::string WinApiSlider::valueText() const { return controlGeometry::sliderValueText(_current, _min, _max); }

        void WinApiSlider::refreshValueTip()
        {
            if (_tip == nullptr)
                return;
            // The tip's window text is the value, so that what it says can be read as any window's text.
            const std::string text = valueText();
            SetWindowTextA(_tip, text.c_str());
            RedrawWindow(_tip, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiSlider::hideValueTip()
        {
            if (_tip == nullptr || !_tipShown)
                return;
            ShowWindow(_tip, SW_HIDE);
            _tipShown = false;
        }

        // Reached through handleMessage when the message's window is _tip. The tip keeps no state
        // of its own: it paints from the slider's value, theme and depth.
        LRESULT WinApiSlider::handleTipMessage(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_PAINT:
            {
                drawing::PaintTarget target(_tip, nullptr);
                HDC dc = target.dc();
                const RECT& client = target.client();
                const ThemeColors colors = drawing::themeColorsOf(this);
                // Depth 0 is raised to 1 before the 2 is added, so a slider at depth 0 has its tip
                // at 3 and one at depth 4 has it at 6. A hovered knob gets the same shade in
                // paint.
                drawing::fillWithDcBrush(dc, client, drawing::backgroundAt(this, std::max<uint32_t>(getZDepth(), 1) + 2));
                const std::string text = valueText();
                drawing::selectTextStyle(dc, this, drawing::toColorRef(colors.text));
                RECT area = client;
                DrawTextA(dc, text.c_str(), int(text.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;
            // The pointer passes through to what lies under the tip.
            case WM_NCHITTEST:
                return HTTRANSPARENT;
            // The tip can be destroyed from outside, for example along with its parent window.
            // Clearing the handle here keeps later calls from using a window that no longer
            // exists.
            case WM_NCDESTROY:
                _tip = nullptr;
                _tipShown = false;
                return DefWindowProcA(tip, message, wParam, lParam);
            default:
                return DefWindowProcA(tip, message, wParam, lParam);
            }
        }

        void WinApiSlider::setMin(float value)
        {
            _min = value;
            refreshValueTip();
            invalidate();
        }

        void WinApiSlider::setMax(float value)
        {
            _max = value;
            refreshValueTip();
            invalidate();
        }

        // A visible tip has to follow the knob, so it is placed anew; a hidden one gets its text
        // updated and stays hidden. The change callback is not called from here.
        void WinApiSlider::setCurrent(float value)
        {
            _current = value;
            if (_tipShown)
                showValueTip();
            else
                refreshValueTip();
            invalidate();
        }

        void WinApiSlider::setDisplayDirection(SLIDER_DIRECTION direction)
        {
            _displayDirection = direction;
            invalidate();
        }

        void WinApiSlider::setValueFromPoint(const qvMaths::Point& point)
        {
            const float value =
                controlGeometry::sliderValueAt(point.x, point.y, _area.width, _area.height, _displayDirection, _min, _max);
            // NaN compares unequal even to itself, so a NaN on either side goes through as a
            // change. An equal value returns before the callback, which spares listeners repeated
            // calls while the mouse moves without changing the value.
            if (value == _current && !std::isnan(value) && !std::isnan(_current))
                return;
            _current = value;
            invalidate();
            showValueTip();
            // Called last, so that a listener finds _current already updated, and a setCurrent
            // made from inside the callback is not overwritten afterwards.
            if (_valueChangeCallback)
                _valueChangeCallback(this, value);
        }

        LRESULT WinApiSlider::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (hwnd != nullptr && hwnd == _tip)
                return handleTipMessage(hwnd, message, wParam, lParam);
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                // WM_PRINT brings the device context to draw on in wParam.
                return paint(HDC(wParam));
            case WM_MOUSEMOVE:
            {
                const qvMaths::Point point = messagePoint(lParam);
                // While the mouse is captured, moves also arrive from outside the slider. Hover
                // therefore starts only inside the area, whereas a drag goes on setting the value
                // wherever the pointer is.
                if (insideOwnArea(point) && enterHover(_hwnd, _hovered))
                {
                    invalidate();
                    showValueTip();
                }
                if (_dragging)
                    setValueFromPoint(point);
                return 1;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            {
                const ClickEventData click = buildClickEventData(message, wParam, lParam);
                if (click.pressed)
                {
                    // A press anywhere on the track moves the knob there at once. If the value
                    // does not change, setValueFromPoint returns early, so the tip is shown by a
                    // separate call.
                    setValueFromPoint(click.position);
                    showValueTip();
                    _dragging = true;
                    invalidate();
                    SetFocus(_hwnd);
                    // With the capture the slider gets the button's release even outside its area;
                    // otherwise _dragging would stay set after such a release.
                    SetCapture(_hwnd);
                }
                else
                {
                    _dragging = false;
                    invalidate();
                    ReleaseCapture();
                    // If the pointer left during the drag, WM_MOUSELEAVE kept the tip for the
                    // drag's sake, and it has to be hidden here.
                    if (!_hovered)
                        hideValueTip();
                }
                return 1;
            }
            case WM_MOUSELEAVE:
            {
                // A capture's start or end ends the leave request too, with the pointer still over the slider:
                // the tip stays then, and the request is made again.
                POINT pointer = {};
                // The message carries no position, so the pointer is asked for and converted from
                // screen to client coordinates.
                GetCursorPos(&pointer);
                ScreenToClient(_hwnd, &pointer);
                if (insideOwnArea(qvMaths::Point(float(pointer.x), float(pointer.y))) && trackMouseLeave(_hwnd))
                    return 1;
                _hovered = false;
                // A drag keeps the tip: the mouse held outside still sets the value.
                if (!_dragging)
                    hideValueTip();
                invalidate();
                return 1;
            }
            case WM_ERASEBKGND:
                // Reported as erased, because paint fills the whole client area itself; a separate
                // erase would flicker.
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiSlider::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const uint32_t depth = std::max<uint32_t>(getZDepth(), 1);
            const COLORREF shade = drawing::backgroundShade(this);
            drawing::fillWithDcBrush(paintDc, client, shade);

            const SLIDER_DIRECTION direction = controlGeometry::effectiveSliderDirection(
                _displayDirection, client.right - client.left, client.bottom - client.top);
            const bool isHorizontal = horizontal(direction);
            const bool isForward = forward(direction);
            const int extent = isHorizontal ? client.right - client.left : client.bottom - client.top;
            const int origin = isHorizontal ? client.left : client.top;
            const int k = controlGeometry::sliderKnobPosition(_current, _min, _max, isForward, extent, origin);
            // The track's middle across its direction: k runs along the track and c stays fixed,
            // so a horizontal slider uses (k, c) and a vertical one (c, k).
            const int c = isHorizontal ? (client.bottom - client.top) / 2 : (client.right - client.left) / 2;

            const COLORREF track = drawing::backgroundAt(this, depth);
            const COLORREF thick = _dragging ? drawing::toColorRef(colors.highlight) : track;
            POINT toKnob[2];
            POINT fromKnob[2];
            if (isHorizontal)
            {
                toKnob[0] = {client.left + 3, c};
                toKnob[1] = {k, c};
                fromKnob[0] = {k, c};
                fromKnob[1] = {client.right - 3, c};
            }
            else
            {
                toKnob[0] = {c, client.top + 3};
                toKnob[1] = {c, k};
                fromKnob[0] = {c, k};
                fromKnob[1] = {c, client.bottom - 3};
            }
            // The thick part always runs from the minimum end to the knob.
            gdiplus::drawLines(paintDc, thick, 5.f, isForward ? toKnob : fromKnob, 1);
            gdiplus::drawLines(paintDc, track, 2.f, isForward ? fromKnob : toKnob, 1);

            const COLORREF knob = _dragging ? drawing::toColorRef(colors.highlight)
                                            : drawing::backgroundAt(this, depth + (_hovered ? 2 : 1));
            // 6 along the track and 12 across it: with k = 50 and c = 10 a horizontal knob covers
            // x 47 to 53 and y 4 to 16. It is drawn after the lines so that it covers the point
            // where they meet.
            const RECT knobRect = isHorizontal ? RECT{k - 3, c - 6, k + 3, c + 6} : RECT{c - 6, k - 3, c + 6, k + 3};
            drawing::roundRectWithDcObjects(paintDc, knobRect, knob, knob, 2);
            return 0;
        }
    }
}
