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
            bool horizontal(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_HORIZONTAL_RIGHT; }
            bool forward(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_VERTICAL_TOP; }
        }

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

        void WinApiSlider::createValueTip()
        {
            // The slider owns the tip: Win32 destroys it with the slider's window.
            _tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, _hwnd, nullptr,
                                   WinApiWindowingSystem::instanceOf(this), nullptr);
            _tipShown = false;
            if (_tip == nullptr)
            {
                _parentSystem->log("Failed to create the value tip of a slider; the slider shows no number.",
                                   "WinApiComponentUtils");
                return;
            }
            const std::string text = controlGeometry::sliderValueText(_current, _min, _max);
            TTTOOLINFOA tool = {};
            // The size every comctl32 version accepts.
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            // Placed and shown by the slider itself, so that it follows the knob while a drag holds the mouse.
            tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
            tool.hwnd = _hwnd;
            tool.uId = UINT_PTR(_hwnd);
            tool.lpszText = const_cast<char*>(text.c_str());
            SendMessageA(_tip, TTM_ADDTOOLA, 0, LPARAM(&tool));
        }

        void WinApiSlider::showValueTip()
        {
            if (_tip == nullptr)
                return;
            refreshValueTip();
            RECT client = {};
            GetClientRect(_hwnd, &client);
            const SLIDER_DIRECTION direction = controlGeometry::effectiveSliderDirection(
                _displayDirection, client.right - client.left, client.bottom - client.top);
            const bool isHorizontal = horizontal(direction);
            const int extent = isHorizontal ? client.right - client.left : client.bottom - client.top;
            const int k = controlGeometry::sliderKnobPosition(_current, _min, _max, forward(direction), extent, 0);
            POINT anchor = isHorizontal ? POINT{k, client.bottom + 2} : POINT{client.right + 2, k};
            ClientToScreen(_hwnd, &anchor);
            SendMessageA(_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(anchor.x, anchor.y));
            if (!_tipShown)
            {
                TTTOOLINFOA tool = {};
                tool.cbSize = TTTOOLINFOA_V2_SIZE;
                tool.hwnd = _hwnd;
                tool.uId = UINT_PTR(_hwnd);
                SendMessageA(_tip, TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
                _tipShown = true;
            }
        }

        void WinApiSlider::refreshValueTip()
        {
            if (_tip == nullptr)
                return;
            const std::string text = controlGeometry::sliderValueText(_current, _min, _max);
            TTTOOLINFOA tool = {};
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            tool.hwnd = _hwnd;
            tool.uId = UINT_PTR(_hwnd);
            tool.lpszText = const_cast<char*>(text.c_str());
            SendMessageA(_tip, TTM_UPDATETIPTEXTA, 0, LPARAM(&tool));
        }

        void WinApiSlider::hideValueTip()
        {
            if (_tip == nullptr || !_tipShown)
                return;
            TTTOOLINFOA tool = {};
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            tool.hwnd = _hwnd;
            tool.uId = UINT_PTR(_hwnd);
            SendMessageA(_tip, TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
            _tipShown = false;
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
            if (value == _current && !std::isnan(value) && !std::isnan(_current))
                return;
            _current = value;
            invalidate();
            showValueTip();
            if (_valueChangeCallback)
                _valueChangeCallback(this, value);
        }

        LRESULT WinApiSlider::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_MOUSEMOVE:
            {
                const qvMaths::Point point = messagePoint(lParam);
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
                    setValueFromPoint(click.position);
                    _dragging = true;
                    invalidate();
                    SetFocus(_hwnd);
                    SetCapture(_hwnd);
                }
                else
                {
                    _dragging = false;
                    invalidate();
                    ReleaseCapture();
                    if (!_hovered)
                        hideValueTip();
                }
                return 1;
            }
            case WM_MOUSELEAVE:
                _hovered = false;
                // A drag keeps the tip: the mouse held outside still sets the value.
                if (!_dragging)
                    hideValueTip();
                invalidate();
                return 1;
            case WM_ERASEBKGND:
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
            const RECT knobRect = isHorizontal ? RECT{k - 3, c - 6, k + 3, c + 6} : RECT{c - 6, k - 3, c + 6, k + 3};
            drawing::roundRectWithDcObjects(paintDc, knobRect, knob, knob, 2);
            return 0;
        }
    }
}
