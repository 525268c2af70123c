#include <QuenvarWinUi/winApi/WinApiComboBox.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>
#include <QuenvarWinUi/PopupPlacement.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            constexpr int VISIBLE_ROWS = 10;

            bool contains(const RECT& rect, const POINT& point)
            {
                return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
            }

        }

        WinApiComboBox::~WinApiComboBox() { unload(); }

        void WinApiComboBox::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("Combo", WS_CHILD | WS_VISIBLE))
                return;
            _listWindow = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Combo", "Combo", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, WinApiWindowingSystem::instanceOf(this), nullptr);
            if (_listWindow != nullptr)
            {
                SetWindowLongPtrA(_listWindow, GWLP_USERDATA, LONG_PTR(static_cast<Component*>(this)));
                SetWindowLongPtrA(_listWindow, GWLP_WNDPROC, LONG_PTR(&commonWindowProcedure));
            }
            _scrollBar = WinApiScrollBar::createHosted(_parentSystem, _listWindow, getZDepth(),
                                                       [this](ScrollBar*) { redrawList(); });
            _scrollBar->setVisibleOnLoad(false);
            _lineHeight = drawing::measureText(drawing::defaultFontOf(this), "AGgjICT)", 8).cy;
            _scrollBar->setScrollStep(float(_lineHeight + 4));
            updateScrollRanges();
            sendEnabled();
            showAsOnLoad();
        }

        void WinApiComboBox::unload()
        {
            unregisterWindowClass("Combo", WinApiWindowingSystem::instanceOf(this));
            // The list and the scroll bar go also when the field went with its parent's window.
            if (_hwnd != nullptr && GetCapture() == _hwnd)
                ReleaseCapture();
            delete _scrollBar;
            _scrollBar = nullptr;
            destroyDetachedWindow(_listWindow);
            _listWindow = nullptr;
            _listOpen = _draggingThumb = _hovered = _pressed = false;
            destroyWindow();
        }

        void WinApiComboBox::redrawField() const
        {
            if (_hwnd != nullptr)
                RedrawWindow(_hwnd, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiComboBox::redrawList() const
        {
            if (_listWindow != nullptr)
                RedrawWindow(_listWindow, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiComboBox::setSelectedEntry(Entry* entry)
        {
            ComboBox::setSelectedEntry(entry);
            redrawField();
        }

        ComboBox::Entry* WinApiComboBox::insertEntry(const qvMemory::StringView& label, void* data)
        {
            Entry* entry = ComboBox::insertEntry(label, data);
            if (_loaded && getEntryCount() == 1)
                redrawField();
            updateScrollRanges();
            return entry;
        }

        void* WinApiComboBox::deleteEntry(const qvMemory::StringView& label)
        {
            void* data = ComboBox::deleteEntry(label);
            redrawField();
            updateScrollRanges();
            return data;
        }

        void WinApiComboBox::clearEntries()
        {
            ComboBox::clearEntries();
            redrawField();
            updateScrollRanges();
        }

        RECT WinApiComboBox::listRect() const
        {
            POINT origin = {0, 0};
            ClientToScreen(_hwnd, &origin);
            const int rows = std::min<int>(int(getEntryCount()), VISIBLE_ROWS);
            const int left = origin.x + 5;
            const int height = (_lineHeight + 4) * rows + 2;
            // Above the field when it would run past the bottom of the work area: entries off the screen
            // cannot be reached.
            const qvMaths::Rectangle work = primaryWorkArea();
            const int top = int(PopupPlacement::dropDownTop(float(origin.y), float(origin.y + _lineHeight), 10.f,
                                                            float(height), work.y, work.y + work.height));
            return {left, top, left + int(_area.width - 10.f), top + height};
        }

        bool WinApiComboBox::stripShown() const { return _scrollBar != nullptr && _scrollBar->isShown(); }

        bool WinApiComboBox::inStrip(const POINT& screen) const
        {
            if (!stripShown())
                return false;
            RECT strip = listRect();
            strip.left = strip.right - 16;
            return contains(strip, screen);
        }

        int32_t WinApiComboBox::scrollOffset() const { return stripShown() ? _scrollBar->getCurrentMin() : 0; }

        int32_t WinApiComboBox::indexAt(const qvMaths::Point& point) const
        {
            POINT origin = {0, 0};
            ClientToScreen(_hwnd, &origin);
            const float inList = point.y - float(listRect().top - origin.y);
            const int32_t index = (int32_t(std::trunc(inList)) + scrollOffset() - 2) / (_lineHeight + 4);
            return std::clamp<int32_t>(index, 0, int32_t(getEntryCount()));
        }

        void WinApiComboBox::layoutScrollBar()
        {
            if (_scrollBar == nullptr)
                return;
            const RECT list = listRect();
            _scrollBar->setAreaInParent(
                qvMaths::Rectangle(float(list.right - list.left - 16), 0.f, 16.f, float(list.bottom - list.top)));
            _scrollBar->setVisibility(10 * _lineHeight + 40 < (_lineHeight + 4) * int(getEntryCount()));
        }

        void WinApiComboBox::updateScrollRanges()
        {
            if (!_loaded || _scrollBar == nullptr)
                return;
            const int n = int(getEntryCount());
            _scrollBar->setMax((_lineHeight + 4) * n);
            _scrollBar->setActiveRange((_lineHeight + 4) * std::min(n, VISIBLE_ROWS));
        }

        void WinApiComboBox::openList()
        {
            _listOpen = true;
            const RECT list = listRect();
            SetWindowPos(_listWindow, nullptr, list.left, list.top, list.right - list.left, list.bottom - list.top,
                         SWP_NOACTIVATE | SWP_NOZORDER);
            layoutScrollBar();
            ShowWindow(_listWindow, SW_SHOWNOACTIVATE);
            redrawList();
            SetCapture(_hwnd);
        }

        void WinApiComboBox::closeList()
        {
            _listOpen = false;
            ShowWindow(_listWindow, SW_HIDE);
            ReleaseCapture();
        }

        void WinApiComboBox::select(Entry* entry)
        {
            if (entry != nullptr)
                _currentSelection = entry;
            redrawField();
            if (_selectionCallback)
                _selectionCallback(this);
        }

        void WinApiComboBox::onHover(const qvMaths::Point& point)
        {
            const POINT client = {int(point.x), int(point.y)};
            POINT screen = client;
            ClientToScreen(_hwnd, &screen);
            const bool inField = contains({0, 0, int(_area.width), _lineHeight + 10}, client);
            const bool inList = _listOpen && contains(listRect(), screen);
            const bool strip = inStrip(screen);
            if (_hovered)
            {
                if (_draggingThumb && stripShown())
                    _scrollBar->dragThumbToScreenPoint(qvMaths::Point(float(screen.x), float(screen.y)));
                else if (inList)
                {
                    const int32_t index = indexAt(point);
                    if (index != _hoveredIndex)
                    {
                        _hoveredIndex = index;
                        redrawList();
                    }
                }
                else if (inField || strip)
                {
                    if (_hoveredIndex != -1)
                    {
                        _hoveredIndex = -1;
                        redrawList();
                    }
                }
                else
                {
                    _hovered = _pressed = false;
                    _hoveredIndex = -1;
                    redrawField();
                    redrawList();
                }
                return;
            }
            if (!inField && !inList && !strip)
                return;
            enterHover(_hwnd, _hovered);
            redrawField();
            redrawList();
            if (inList)
                _hoveredIndex = indexAt(point);
        }

        void WinApiComboBox::onClick(const ClickEventData& click)
        {
            const POINT client = {int(click.position.x), int(click.position.y)};
            POINT screen = client;
            ClientToScreen(_hwnd, &screen);
            const qvMaths::Point screenPoint(float(screen.x), float(screen.y));
            const bool inField = contains({0, 0, int(_area.width), _lineHeight + 10}, client);
            const bool inList = _listOpen && contains(listRect(), screen);
            if (!inField)
            {
                if (inList)
                {
                    if (_draggingThumb)
                        _draggingThumb = false;
                    else if (!click.pressed)
                    {
                        const int32_t index = indexAt(click.position);
                        Entry* chosen = nullptr;
                        if (index < int32_t(getEntryCount()))
                            chosen = std::next(_entriesByLabel.begin(), index)->second;
                        select(chosen);
                        closeList();
                    }
                }
                else if (inStrip(screen))
                {
                    if (click.pressed)
                    {
                        if (_scrollBar->getPartAtScreenPoint(screenPoint) == 3)
                        {
                            _scrollBar->beginThumbDragAtScreenPoint(screenPoint);
                            _draggingThumb = true;
                        }
                    }
                    else if (_draggingThumb)
                        _draggingThumb = false;
                    else
                        _scrollBar->clickArrowAtScreenPoint(screenPoint);
                }
                else if (_draggingThumb)
                    _draggingThumb = false;
                else if (_listOpen)
                    closeList();
                return;
            }
            if (_draggingThumb)
            {
                _draggingThumb = false;
                return;
            }
            if (_pressed)
            {
                if (!click.pressed)
                {
                    if (_listOpen)
                        closeList();
                    else
                        openList();
                    _pressed = false;
                    redrawField();
                }
            }
            else if (click.pressed)
            {
                _pressed = true;
                SetFocus(_hwnd);
                redrawField();
            }
        }

        void WinApiComboBox::onWheel(float delta)
        {
            if (_listOpen)
            {
                if (stripShown() && !_draggingThumb)
                    _scrollBar->scrollBySteps(-delta);
                return;
            }
            if (_currentSelection == nullptr)
                return;
            auto current = std::find_if(_entriesByLabel.begin(), _entriesByLabel.end(),
                                        [&](const auto& entry) { return entry.second == _currentSelection; });
            if (current == _entriesByLabel.end())
                return;
            // No wrap at either end.
            if (delta > 0.f)
            {
                if (current == _entriesByLabel.begin())
                    return;
                select(std::prev(current)->second);
            }
            else
            {
                auto next = std::next(current);
                if (next == _entriesByLabel.end())
                    return;
                select(next->second);
            }
        }

        LRESULT WinApiComboBox::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_NCDESTROY)
            {
                if (hwnd == _listWindow)
                {
                    _listWindow = nullptr;
                    return DefWindowProcA(hwnd, message, wParam, lParam);
                }
                return forgetDestroyedWindow(hwnd, message, wParam, lParam);
            }
            return hwnd == _hwnd ? handleField(message, wParam, lParam) : handleList(message, wParam, lParam);
        }

        LRESULT WinApiComboBox::handleField(UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_MOUSEMOVE:
                onHover(messagePoint(lParam));
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 1;
            case WM_MOUSEWHEEL:
                onWheel(buildWheelEventData(this, wParam, lParam).delta);
                return 0;
            case WM_CAPTURECHANGED:
                _listOpen = false;
                ShowWindow(_listWindow, SW_HIDE);
                _draggingThumb = false;
                return -1;
            case WM_MOUSELEAVE:
                _hovered = _pressed = false;
                redrawField();
                return 1;
            case WM_PAINT:
            case WM_PRINT:
                return paintField(HDC(wParam));
            case WM_ERASEBKGND:
                return eraseClient(HDC(wParam), drawing::backgroundShade(this));
            case WM_COMMAND:
                if (_selectionCallback)
                    _selectionCallback(this);
                return -1;
            case WM_CLOSE:
                unload();
                return 0;
            case WM_SIZE:
                onSized();
                layoutScrollBar();
                updateScrollRanges();
                return -1;
            case WM_ENABLE:
                _enabled = wParam == 1;
                redrawField();
                return 0;
            default:
                return callPreviousProcedure(message, wParam, lParam);
            }
        }

        LRESULT WinApiComboBox::handleList(UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_PAINT:
                return paintList();
            case WM_ERASEBKGND:
            {
                HDC dc = GetDC(_listWindow);
                RECT client;
                GetClientRect(_listWindow, &client);
                drawing::fillWithDcBrush(dc, client, drawing::backgroundAt(this, getZDepth() + 1));
                ReleaseDC(_listWindow, dc);
                return 1;
            }
            case WM_MOUSEMOVE:
                onHover(messagePoint(lParam));
                return 1;
            case WM_MOUSEWHEEL:
                if (stripShown())
                    _scrollBar->scrollBySteps(-buildWheelEventData(this, wParam, lParam).delta);
                return 0;
            default:
                return DefWindowProcA(_listWindow, message, wParam, lParam);
            }
        }

        LRESULT WinApiComboBox::paintField(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const uint32_t z = getZDepth();
            const int h = _lineHeight;
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            const COLORREF brush = drawing::backgroundAt(this, _pressed ? z + 2 : z);
            const COLORREF pen = drawing::backgroundAt(this, _hovered ? z + 2 : z);
            drawing::roundRectWithDcObjects(paintDc, {client.left, client.top, client.right, client.top + h + 10}, brush,
                                            pen, 2);
            if (getEntryCount() != 0 && _currentSelection != nullptr)
            {
                const qvMemory::StringView label = _currentSelection->getLabel();
                const SIZE size = drawing::measureText(drawing::fontOf(this), label);
                RECT text = {5, 5, size.cx + 5, size.cy + 5};
                drawing::fillWithDcBrush(paintDc, text, brush);
                const Color ink = _enabled ? colors.text : drawing::halfIntensity(colors.text);
                drawing::selectTextStyle(paintDc, this, drawing::toColorRef(ink));
                DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
            }
            const int s = h + 10;
            drawing::roundRectWithDcObjects(paintDc, {client.right - s, 0, client.right, s},
                                            drawing::backgroundAt(this, _listOpen || _pressed ? z + 2 : z), pen, 2);
            const int cx = int(std::trunc(float(s) * 0.5f + float(client.right - s)));
            const int y2 = int(std::trunc(float(s) * 0.6f));
            const int y1 = y2 - int(std::trunc(float(s) * 0.2f));
            const int q = int(std::trunc(float(s) * 0.25f));
            const POINT chevron[] = {{cx + q, y1}, {cx, y2}, {cx - q, y1}, {cx, y2}};
            gdiplus::drawLines(paintDc, drawing::toColorRef(drawing::halfIntensity(colors.text)), 2.f, chevron, 2);
            return 0;
        }

        LRESULT WinApiComboBox::paintList()
        {
            drawing::PaintTarget target(_listWindow, nullptr);
            HDC paintDc = target.dc();
            RECT rows = target.client();
            if (stripShown())
                rows.right -= 16;
            const uint32_t z = getZDepth();
            const int h = _lineHeight;
            const int scroll = scrollOffset();
            SelectObject(paintDc, GetStockObject(NULL_PEN));
            drawing::fillWithDcBrush(paintDc, rows, drawing::backgroundAt(this, z + 1));
            if (_hoveredIndex != -1)
            {
                const int top = _hoveredIndex * (h + 4) - scroll + 2;
                drawing::fillWithDcBrush(paintDc, {0, top, rows.right, top + h + 4}, drawing::backgroundAt(this, z + 2));
            }
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(drawing::themeColorsOf(this).text));
            RECT text = {rows.left + 6, 5 - scroll, rows.right - 12, h + 9 - scroll};
            for (const auto& entry : _entriesByLabel)
            {
                const qvMemory::StringView label = entry.second->getLabel();
                DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
                text.top += h + 4;
                text.bottom = text.top + h + 4;
                if (text.top > rows.bottom)
                    break;
            }
            return 0;
        }
    }
}
