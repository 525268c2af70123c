/*
 * Draws labelled rows in a window of its own class and does hovering, selecting and scrolling
 * itself, while the ListBox base keeps the items and the selection. Painting, hit testing and the
 * scroll range share one row height, the measured text height plus 4. Mouse messages go to
 * onMouseMove() and onClick(), which either change the hover and press state or drive the embedded
 * scroll bar by screen points. load() must create the window, then the bar, then measure, because
 * each step uses the one before.
 */
#include <QuenvarWinUi/winApi/WinApiListBox.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>

#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        WinApiListBox::~WinApiListBox() { unload(); }

        void WinApiListBox::measureRows()
        {
            if (!_loaded)
                return;
            // Only the height of the eight-character sample counts. Before loading nothing is
            // measured; load() calls this itself.
            _rowTextHeight = drawing::measureText(drawing::fontOf(this), "AGgjICT)", 8).cy;
            // One scroll step is one row: a text height of 16 gives 20.
            if (_scrollBar != nullptr)
                _scrollBar->setScrollStep(float(_rowTextHeight + 4));
        }

        void WinApiListBox::placeScrollBar()
        {
            if (_scrollBar == nullptr)
                return;
            // The bar takes the rightmost 16 units: in a list 200 wide it starts at 184.
            _scrollBar->setAreaInParent(qvMaths::Rectangle(_area.width - 16.f, 0.f, 16.f, _area.height));
            // Ten rows of 20 need 200: the bar shows at a height of 199 and is hidden at 200.
            _scrollBar->setVisibility(_area.height < float((_rowTextHeight + 4) * int(getItemCount())));
        }

        void WinApiListBox::updateScrollRange()
        {
            if (!_loaded || _scrollBar == nullptr)
                return;
            // The range is in pixels, not rows: the maximum is the height of all rows, the active
            // range the part that fits into the list.
            _scrollBar->setMax((_rowTextHeight + 4) * int(getItemCount()));
            _scrollBar->setActiveRange(int(_area.height));
        }

        // Shared last step of inserting, deleting and clearing. Without a scroll bar, as before
        // loading, the first two calls return at once.
        void WinApiListBox::afterItemChange()
        {
            // Items added after loading must be reachable: the range follows every change.
            updateScrollRange();
            placeScrollBar();
            invalidate();
        }

        void WinApiListBox::setFont(Font* font)
        {
            // The font is kept even when nothing is loaded yet; measuring then waits for load().
            storeFont(font);
            measureRows();
        }

        void WinApiListBox::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("ListBox", WS_CHILD | WS_VISIBLE))
                return;
            // The list paints its rows at the bar's offset, so every change the bar reports has to
            // repaint the list.
            _scrollBar =
                WinApiScrollBar::createHosted(_parentSystem, _hwnd, getZDepth(), [this](ScrollBar*) { invalidate(); });
            sendLabelAndEnabled();
            // Measuring comes first: the range and the placement are computed from the text
            // height, which is 0 until then.
            measureRows();
            updateScrollRange();
            placeScrollBar();
            showAsOnLoad();
        }

        void WinApiListBox::unload()
        {
            // The scroll bar goes also when the window went with its parent's.
            if (_hwnd != nullptr && GetCapture() == _hwnd)
                ReleaseCapture();
            delete _scrollBar;
            // Set to null because the destructor runs unload() again, for instance after WM_CLOSE,
            // and must not delete the bar twice.
            _scrollBar = nullptr;
            // The hovered row may keep its old value, since paint() looks at it only while the
            // mouse is inside.
            _mouseInside = _pressed = _scrollBarDragged = false;
            destroyWindow();
        }

        ListBox::Item* WinApiListBox::insertItem(const qvMemory::StringView& label, void* data)
        {
            // The base inserts first, so that the item count used for the new range includes the
            // item.
            Item* item = ListBox::insertItem(label, data);
            afterItemChange();
            return item;
        }

        void* WinApiListBox::deleteItem(const qvMemory::StringView& label)
        {
            void* data = ListBox::deleteItem(label);
            afterItemChange();
            return data;
        }

        void WinApiListBox::changeItemLabel(const qvMemory::StringView& oldLabel, const qvMemory::StringView& newLabel)
        {
            // The number of rows stays the same, so a repaint is enough and the scroll range is
            // left alone.
            ListBox::changeItemLabel(oldLabel, newLabel);
            invalidate();
        }

        bool WinApiListBox::setSelected(const qvMemory::StringView& label)
        {
            // A repaint is needed only when the base reports success.
            const bool selected = ListBox::setSelected(label);
            if (selected)
                invalidate();
            return selected;
        }

        bool WinApiListBox::setSelectedIndex(uint32_t index)
        {
            const bool selected = ListBox::setSelectedIndex(index);
            if (selected)
                invalidate();
            return selected;
        }

        void WinApiListBox::clearItems()
        {
            ListBox::clearItems();
            afterItemChange();
        }

        bool WinApiListBox::scrollShown() const { return _scrollBar != nullptr && _scrollBar->isShown(); }

        int32_t WinApiListBox::rowAt(const qvMaths::Point& point) const
        {
            // The point is moved into content coordinates: with offset 30 and rows of 20, y 15.7
            // gives (30 + 15) / 20, which is row 2. A hidden bar counts as offset 0.
            const int32_t offset = scrollShown() ? _scrollBar->getCurrentMin() : 0;
            const int32_t row = (offset + int32_t(std::trunc(point.y))) / (_rowTextHeight + 4);
            if (getItemCount() == 0 || row < 0 || row >= int32_t(getItemCount()))
                return -1;
            return row;
        }

        bool WinApiListBox::inListArea(const qvMaths::Point& point) const
        {
            // The bar's column is kept out of the row area as long as the bar exists, even while
            // it is hidden.
            const float width = _scrollBar != nullptr ? _area.width - 16.f : _area.width;
            return qvMaths::Rectangle(0.f, 0.f, width, _area.height).pointInside(point);
        }

        void WinApiListBox::onMouseMove(const qvMaths::Point& point)
        {
            // Tested before the row area, so a thumb drag goes on when the pointer strays over the
            // rows or outside the list.
            if (_scrollBarDragged && scrollShown())
            {
                _scrollBar->dragThumbToScreenPoint(getCoordAbsoluteFromRelative(point));
                return;
            }
            if (!inListArea(point))
                return;
            if (_mouseInside)
            {
                const int32_t row = rowAt(point);
                // Moves within one row cause no repaint.
                if (row != _hoveredRow)
                {
                    _hoveredRow = row;
                    invalidate();
                }
                return;
            }
            enterHover(_hwnd, _mouseInside);
            // First move since the pointer came in: the row is set before the repaint, so the
            // highlight shows at once.
            _hoveredRow = rowAt(point);
            invalidate();
        }

        // A row is chosen on release, and only if the button also went down over the rows.
        void WinApiListBox::onClick(const ClickEventData& click)
        {
            if (inListArea(click.position))
            {
                // A button message over the rows during a thumb drag ends the drag and must not
                // select the row beneath.
                if (_scrollBarDragged)
                {
                    _scrollBarDragged = false;
                    ReleaseCapture();
                }
                else if (click.pressed)
                {
                    _pressed = true;
                    // Windows sends wheel messages to the window with the focus, so the list needs
                    // it to be scrolled that way.
                    SetFocus(_hwnd);
                    invalidate();
                }
                else if (_pressed)
                {
                    ListBox::setSelectedIndex(uint32_t(rowAt(click.position)));
                    invalidate();
                    // The callback runs after the new selection is stored, so it can read it from
                    // the list.
                    if (_selectionCallback)
                        _selectionCallback(this);
                    _pressed = false;
                    invalidate();
                }
                return;
            }
            if (_scrollBar == nullptr)
                return;
            const qvMaths::Point screen = getCoordAbsoluteFromRelative(click.position);
            if (click.pressed)
            {
                // Part 3 starts a drag on button down; presses on other parts wait for the
                // release, which is tried as an arrow click.
                if (_scrollBar->getPartAtScreenPoint(screen) == 3)
                {
                    _scrollBar->beginThumbDragAtScreenPoint(screen);
                    _scrollBarDragged = true;
                    // The list takes the capture, not the bar, so the moves of the drag arrive in
                    // onMouseMove().
                    SetCapture(_hwnd);
                }
            }
            else if (_scrollBarDragged)
            {
                _scrollBarDragged = false;
                ReleaseCapture();
            }
            else
                _scrollBar->clickArrowAtScreenPoint(screen);
        }

        LRESULT WinApiListBox::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                updateScrollRange();
                placeScrollBar();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                // WM_PRINT brings its device context in wParam, so one call serves both messages.
                return paint(HDC(wParam));
            case WM_CLOSE:
                unload();
                return 0;
            case WM_ERASEBKGND:
                return eraseClient(HDC(wParam), drawing::backgroundAt(this, getZDepth()));
            case WM_MOUSEMOVE:
                onMouseMove(messagePoint(lParam));
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 1;
            case WM_MOUSEWHEEL:
                // The wheel is ignored during a thumb drag, so that the two don't both move the
                // offset.
                if (scrollShown() && !_scrollBarDragged)
                    _scrollBar->scrollBySteps(-buildWheelEventData(this, wParam, lParam).delta);
                return 0;
            case WM_CAPTURECHANGED:
                // Capture can also be lost to another window; without this, later moves would
                // still drag the thumb.
                _scrollBarDragged = false;
                return -1;
            case WM_MOUSELEAVE:
                // Leaving cancels the press: a button released after going out and coming back
                // selects nothing.
                _mouseInside = _pressed = false;
                invalidate();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiListBox::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            RECT area = target.client();
            if (scrollShown())
                area.right -= 16;
            const int offset = _scrollBar != nullptr ? _scrollBar->getCurrentMin() : 0;
            const int rowHeight = _rowTextHeight + 4;
            const ThemeColors colors = drawing::themeColorsOf(this);
            const Color base = colors.background.getColorForDepth(getZDepth());
            const Color light = drawing::lighter(base);
            drawing::fillWithDcBrush(paintDc, area, drawing::toColorRef(base));
            if (_mouseInside && _hoveredRow != -1)
            {
                // Row 3 with rows of 20 and offset 30 is drawn at 30.
                const int top = _hoveredRow * rowHeight - offset;
                drawing::fillWithDcBrush(paintDc, {0, top, area.right, top + rowHeight},
                                         drawing::toColorRef(_pressed ? drawing::lighter(light) : light));
            }
            const int32_t selected = getCurrentSelectionIndex();
            if (selected != -1)
            {
                const int top = selected * rowHeight - offset;
                // The selected row gets an 8 pixel highlight at its right end and a light fill for
                // the rest. It is drawn after the hover fill and covers it when both are the same
                // row.
                drawing::fillWithDcBrush(paintDc, {area.right - 8, top, area.right, top + rowHeight},
                                         drawing::toColorRef(colors.highlight));
                drawing::fillWithDcBrush(paintDc, {0, top, area.right - 8, top + rowHeight}, drawing::toColorRef(light));
            }
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
            // Starts at row 0 even when that is scrolled out: with offset 30 the first label lies
            // at -28 and is cut off by the window edge.
            RECT text = {2, 2 - offset, area.right - 4, 2 - offset + rowHeight};
            for (const auto& item : _itemsByLabel)
            {
                const qvMemory::StringView label = item.second->getLabel();
                DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
                OffsetRect(&text, 0, rowHeight);
                // Rows below the visible area are skipped, which saves drawing in long lists.
                if (text.top > area.bottom + 2)
                    break;
            }
            return 0;
        }
    }
}
