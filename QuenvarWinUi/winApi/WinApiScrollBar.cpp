/*
 * Draws and drives a custom scroll bar on a native static window. The visible range from
 * _currentMin to _currentMax moves as one block within _min to _max. _geometry caches the arrows
 * and thumb laid out from these values and serves painting, hit testing and dragging, so it must
 * be recomputed after a change to them. Arrow clicks, wheel and drags go through moveBy, which
 * clamps, repaints and calls the scroll callback, while the range setters repaint only when the
 * drawing would differ. A bar lives under a parent component or in a bare host window.
 */
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            RECT toRect(const qvMaths::Rectangle& area)
            {
                return {int(area.x), int(area.y), int(area.x + area.width), int(area.y + area.height)};
            }

            // Sizes are compared beside the edges because the chevrons are scaled from the
            // truncated width and height: starting at 10.5, widths 19.6 and 20 both end at 30 but
            // truncate to 19 and 20.
            bool samePixels(const qvMaths::Rectangle& a, const qvMaths::Rectangle& b)
            {
                const RECT first = toRect(a);
                const RECT second = toRect(b);
                return first.left == second.left && first.top == second.top && first.right == second.right &&
                       first.bottom == second.bottom && int(a.width) == int(b.width) && int(a.height) == int(b.height);
            }

            // Whether paint would draw the two the same.
            bool drawnAlike(const controlGeometry::ScrollBarGeometry& a, const controlGeometry::ScrollBarGeometry& b)
            {
                const bool thumbA = a.thumb.width > 0.f && a.thumb.height > 0.f;
                const bool thumbB = b.thumb.width > 0.f && b.thumb.height > 0.f;
                return a.vertical == b.vertical && samePixels(a.firstArrow, b.firstArrow) &&
                       samePixels(a.secondArrow, b.secondArrow) && thumbA == thumbB &&
                       (!thumbA || samePixels(a.thumb, b.thumb));
            }
        }

        // Makes a bar for a bare window: with no parent component, load falls back on the host
        // handle. The bar comes back unloaded, and nothing here keeps the pointer.
        WinApiScrollBar* WinApiScrollBar::createHosted(MainSystem* system, HWND host, uint32_t hostDepth,
                                                       ScrollCallback onScroll)
        {
            auto* bar = new WinApiScrollBar(system);
            bar->setHostDepth(hostDepth);
            bar->setMin(0);
            bar->moveCurrentMinTo(0);
            bar->setHostWindow(host);
            bar->setScrollCallback(std::move(onScroll));
            return bar;
        }

        WinApiScrollBar* WinApiScrollBar::createChild(Component* parent, float step, ScrollCallback onScroll)
        {
            auto* bar = new WinApiScrollBar(parent->getParentSystem());
            bar->setMin(0);
            bar->setScrollStep(step);
            bar->setParentComponent(parent, true);
            bar->setScrollCallback(std::move(onScroll));
            return bar;
        }

        void WinApiScrollBar::load()
        {
            if (_loaded)
                return;
            HWND parent = _parentComponent != nullptr ? parentWindow() : _hostWindow;
            // Laid out before creation, because messages reach handleMessage only once
            // createWindow has routed them, so a size message sent during creation does not set
            // the geometry.
            updateGeometry();
            if (!createWindow("STATIC", nullptr, WS_CHILD | WS_VISIBLE, POPUP_STYLE, parent))
                return;
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiScrollBar::updateGeometry()
        {
            _geometry = controlGeometry::scrollBarGeometry(int(_area.width), int(_area.height), _min, _max, _currentMin,
                                                           _currentMax);
        }

        // The setters call this after the base class has taken the value. The layout is renewed
        // even when no repaint follows, so hit testing stays in step with the range.
        void WinApiScrollBar::afterRangeChange()
        {
            // A range that grows by a row seldom moves the thumb by a pixel: the bar is repainted only when
            // what it draws moved.
            const controlGeometry::ScrollBarGeometry drawn = _geometry;
            updateGeometry();
            if (!drawnAlike(drawn, _geometry))
                invalidate();
        }

        void WinApiScrollBar::setMin(int32_t value)
        {
            ScrollBar::setMin(value);
            afterRangeChange();
        }

        void WinApiScrollBar::setMax(int32_t value)
        {
            ScrollBar::setMax(value);
            afterRangeChange();
        }

        void WinApiScrollBar::setActiveRange(int32_t range)
        {
            ScrollBar::setActiveRange(range);
            afterRangeChange();
        }

        void WinApiScrollBar::moveCurrentMinTo(int32_t value)
        {
            ScrollBar::moveCurrentMinTo(value);
            afterRangeChange();
        }

        void WinApiScrollBar::moveCurrentMaxTo(int32_t value)
        {
            ScrollBar::moveCurrentMaxTo(value);
            afterRangeChange();
        }

        // When the bar is already at the minimum it returns before the callback, so repeated calls
        // do not notify again; scrollToMax does the same at the other end.
        void WinApiScrollBar::scrollToMin()
        {
            if (_currentMin <= _min)
                return;
            ScrollBar::scrollToMin();
            afterRangeChange();
            if (_scrollCallback)
                _scrollCallback(this);
        }

        void WinApiScrollBar::scrollToMax()
        {
            if (_currentMax >= _max)
                return;
            ScrollBar::scrollToMax();
            afterRangeChange();
            if (_scrollCallback)
                _scrollCallback(this);
        }

        // Shifts both ends by the same amount, then takes any overshoot back from both, so the
        // visible span keeps its length. In a range of 0 to 100, a window of 70 to 90 moved by 20
        // becomes 90 to 110 and settles at 80 to 100; one of 5 to 25 moved by -10 settles at 0 to
        // 20.
        void WinApiScrollBar::moveBy(int32_t units, bool repaintNow)
        {
            _currentMin += units;
            _currentMax += units;
            if (_currentMin < _min)
            {
                _currentMax += _min - _currentMin;
                _currentMin = _min;
            }
            else if (_currentMax > _max)
            {
                _currentMin -= _currentMax - _max;
                _currentMax = _max;
            }
            updateGeometry();
            if (_hwnd != nullptr)
                RedrawWindow(_hwnd, nullptr, nullptr, RDW_INVALIDATE | (repaintNow ? RDW_UPDATENOW : 0));
            // Called last, with range and geometry already settled. It runs even when clamping has
            // cancelled the whole move.
            if (_scrollCallback)
                _scrollCallback(this);
        }

        // Truncation toward zero drops the fraction for good, unlike in dragBy: half a step at a
        // step size of 3 moves 1 unit, in either direction.
        void WinApiScrollBar::scrollBySteps(float steps)
        {
            moveBy(int32_t(std::trunc(steps * _scrollStep)), true);
        }

        void WinApiScrollBar::dragBy(float pixels)
        {
            // Whole units move the window; the fraction waits for the next sample.
            const controlGeometry::DragStep step = controlGeometry::dragStep(_pendingDrag, pixels, _geometry.unitsPerPixel);
            _pendingDrag = step.pending;
            moveBy(step.units, true);
        }

        qvMaths::Point WinApiScrollBar::toClient(const qvMaths::Point& screenPoint) const
        {
            POINT point = {int(screenPoint.x), int(screenPoint.y)};
            ScreenToClient(_hwnd, &point);
            return qvMaths::Point(float(point.x), float(point.y));
        }

        // Returns 1 for the first arrow, 2 for the second, 3 for the thumb and 0 for anything
        // else; clickArrowAtScreenPoint relies on these numbers. The bar must be loaded, as the
        // conversion uses its window.
        int WinApiScrollBar::getPartAtScreenPoint(const qvMaths::Point& screenPoint)
        {
            const qvMaths::Point point = toClient(screenPoint);
            if (_geometry.firstArrow.pointInside(point))
                return 1;
            if (_geometry.secondArrow.pointInside(point))
                return 2;
            if (_geometry.thumb.width > 0.f && _geometry.thumb.pointInside(point))
                return 3;
            return 0;
        }

        // Starts a drag that is driven by screen points instead of the bar's own mouse messages.
        // It must precede dragThumbToScreenPoint, which measures from _lastDragPosition, and it
        // drops the fraction left by an earlier drag.
        void WinApiScrollBar::beginThumbDragAtScreenPoint(const qvMaths::Point& screenPoint)
        {
            _lastDragPosition = toClient(screenPoint);
            _pendingDrag = 0.f;
        }

        void WinApiScrollBar::clickArrowAtScreenPoint(const qvMaths::Point& screenPoint)
        {
            const int part = getPartAtScreenPoint(screenPoint);
            if (part == 1)
                scrollBySteps(-1.f);
            else if (part == 2)
                scrollBySteps(1.f);
        }

        // Moves by the distance since the previous call, along the bar's axis only: from y 40 to y
        // 46 a vertical bar is dragged 6 pixels, whatever x does.
        void WinApiScrollBar::dragThumbToScreenPoint(const qvMaths::Point& screenPoint)
        {
            const qvMaths::Point point = toClient(screenPoint);
            dragBy(_geometry.vertical ? point.y - _lastDragPosition.y : point.x - _lastDragPosition.x);
            _lastDragPosition = point;
        }

        LRESULT WinApiScrollBar::onMouseMove(LPARAM lParam)
        {
            const qvMaths::Point point = messagePoint(lParam);
            // While the thumb is dragged the move returns early and leaves the hover flags alone,
            // so the drag goes on even when the pointer passes over an arrow.
            if (_thumbDragged)
            {
                const float delta = _geometry.vertical ? point.y - _lastDragPosition.y : point.x - _lastDragPosition.x;
                // A move straight across the axis gives zero and is skipped, as moveBy would
                // repaint and call the callback for no change.
                if (std::fabs(delta) >= 0.00001f)
                    dragBy(delta);
                _lastDragPosition = point;
                return 1;
            }
            enterHover(_hwnd, _mouseTracked);
            bool changed = true;
            // Each branch needs its own flag to be clear, so moving within one part causes no
            // repaint, and setting one flag clears the other two.
            if (!_firstArrowHovered && _geometry.firstArrow.pointInside(point))
            {
                _firstArrowHovered = true;
                _secondArrowHovered = _thumbHovered = false;
            }
            else if (!_secondArrowHovered && _geometry.secondArrow.pointInside(point))
            {
                _secondArrowHovered = true;
                _firstArrowHovered = _thumbHovered = false;
            }
            else if (!_thumbHovered && _geometry.thumb.width > 0.f && _geometry.thumb.pointInside(point))
            {
                _thumbHovered = true;
                _firstArrowHovered = _secondArrowHovered = false;
            }
            else
                changed = false;
            if (changed)
                invalidate();
            return 1;
        }

        // A press acts on the part marked by the hover flags, so it relies on the mouse move
        // before it. Arrows scroll on the press itself, not on the release.
        LRESULT WinApiScrollBar::onButton(UINT message, WPARAM wParam, LPARAM lParam)
        {
            const ClickEventData click = buildClickEventData(message, wParam, lParam);
            if (!click.pressed)
            {
                _thumbDragged = false;
                ReleaseCapture();
                return 0;
            }
            if (_firstArrowHovered)
                scrollBySteps(-1.f);
            else if (_secondArrowHovered)
                scrollBySteps(1.f);
            else if (_thumbHovered)
            {
                _thumbDragged = true;
                _lastDragPosition = click.position;
                _pendingDrag = 0.f;
                // Capture keeps the moves and the release coming when the pointer leaves the bar;
                // without it the drag would stall at the edge.
                SetCapture(_hwnd);
            }
            return 0;
        }

        LRESULT WinApiScrollBar::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                updateGeometry();
                return 0;
            case WM_PAINT:
            case WM_PRINT:
                // WM_PRINT carries its device context in wParam, where WM_PAINT normally has zero,
                // so one call serves both.
                return paint(HDC(wParam));
            case WM_CLOSE:
                unload();
                return 0;
            case WM_ERASEBKGND:
                // Reports the background as erased: paint fills the whole client area itself, and
                // a separate erase before it could flicker.
                return 1;
            case WM_MOUSEMOVE:
                return onMouseMove(lParam);
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                return onButton(message, wParam, lParam);
            case WM_MOUSEWHEEL:
                // Negated, so a positive wheel delta scrolls toward the minimum.
                scrollBySteps(-buildWheelEventData(this, wParam, lParam).delta);
                return 0;
            case WM_MOUSELEAVE:
                // Windows sends WM_MOUSELEAVE once per tracking request, so _mouseTracked is
                // cleared to let the next move ask again.
                _mouseTracked = _firstArrowHovered = _secondArrowHovered = _thumbHovered = false;
                invalidate();
                return 0;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiScrollBar::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const COLORREF arrowIdle = drawing::backgroundAt(this, getZDepth());
            const COLORREF arrowHover = drawing::toColorRef(colors.background.getAssociateColor(1.75f));
            drawing::fillWithDcBrush(paintDc, target.client(), drawing::toColorRef(colors.background));

            const RECT first = toRect(_geometry.firstArrow);
            const RECT second = toRect(_geometry.secondArrow);
            drawing::fillWithDcBrush(paintDc, first, _firstArrowHovered ? arrowHover : arrowIdle);
            drawing::fillWithDcBrush(paintDc, second, _secondArrowHovered ? arrowHover : arrowIdle);

            // Chevrons: up and down for a vertical bar, left and right for a horizontal one.
            POINT lines[8];
            const int bw = int(_geometry.firstArrow.width);
            const int bh = int(_geometry.firstArrow.height);
            // Writes two segments that meet at the tip, a to tip and b to tip, as pairs of points
            // for drawLines. In a 20 by 20 arrow at (0, 0) of a vertical bar, towardMin puts the
            // tip at (10, 8) with ends at (15, 12) and (5, 12), pointing up; otherwise the tip is
            // at y 12 and the ends at y 8.
            auto chevron = [&](POINT* out, int bx, int by, bool towardMin) {
                POINT tip;
                POINT a;
                POINT b;
                if (_geometry.vertical)
                {
                    const int cx = int(0.5f * float(bw) + float(bx));
                    tip = {cx, int((towardMin ? 0.4f : 0.6f) * float(bh) + float(by))};
                    const int dy = towardMin ? int(0.2f * float(bh)) : -int(0.2f * float(bh));
                    a = {cx + int(0.25f * float(bw)), tip.y + dy};
                    b = {cx - int(0.25f * float(bw)), tip.y + dy};
                }
                else
                {
                    const int cy = int(0.5f * float(bh) + float(by));
                    tip = {int((towardMin ? 0.4f : 0.6f) * float(bw) + float(bx)), cy};
                    const int dx = towardMin ? int(0.2f * float(bw)) : -int(0.2f * float(bw));
                    a = {tip.x + dx, cy + int(0.25f * float(bh))};
                    b = {tip.x + dx, cy - int(0.25f * float(bh))};
                }
                out[0] = a;
                out[1] = tip;
                out[2] = b;
                out[3] = tip;
            };
            chevron(lines, first.left, first.top, true);
            chevron(lines + 4, second.left, second.top, false);
            gdiplus::drawLines(paintDc, drawing::toColorRef(colors.text.getAssociateColor(0.5f)), 2.f, lines, 4);

            if (_geometry.thumb.width > 0.f && _geometry.thumb.height > 0.f)
            {
                const Color thumb =
                    colors.text.getAssociateColor(_thumbDragged || _thumbHovered ? 0.75f : 0.5f);
                drawing::fillWithDcBrush(paintDc, toRect(_geometry.thumb), drawing::toColorRef(thumb));
            }
            return 0;
        }
    }
}
