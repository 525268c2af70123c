#include <QuenvarWinUi/winApi/WinApiTreeView.h>

#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <algorithm>
#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            constexpr int INDENT = 24;
            // Posted to itself once per batch of row changes.
            constexpr UINT REFRESH_ROWS_MESSAGE = WM_APP + 0x1A0;

            // Rows from `first` on, at most `count` of them, walking no further than the last one needed.
            struct RowWindow
            {
                size_t first;
                size_t count;
                size_t seen = 0;
                std::vector<TreeView::Item*> rows;

                bool done() const { return rows.size() >= count; }

                void walk(TreeView::Item* item)
                {
                    if (done())
                        return;
                    if (seen++ >= first)
                        rows.push_back(item);
                    if (item->getCollapsed())
                        return;
                    for (uint32_t i = 0; i < item->getChildCount() && !done(); ++i)
                        walk(item->getChild(i));
                }
            };

            size_t countVisible(const TreeView::Item* item)
            {
                size_t count = 1;
                if (!item->getCollapsed())
                    for (uint32_t i = 0; i < item->getChildCount(); ++i)
                        count += countVisible(item->getChild(i));
                return count;
            }

            // The item and every item below it.
            void collectSubtree(TreeView::Item* item, std::vector<TreeView::Item*>& items)
            {
                items.push_back(item);
                for (uint32_t i = 0; i < item->getChildCount(); ++i)
                    collectSubtree(item->getChild(i), items);
            }
        }

        // Item ---------------------------------------------------------------------------------------------

        WinApiTreeView::WinApiItem::~WinApiItem()
        {
            if (auto* image = dynamic_cast<WinApiImage*>(icon))
                image->removeListener(this);
        }

        int32_t WinApiTreeView::WinApiItem::getDepth() const
        {
            int32_t depth = 0;
            for (const Item* step = parentItem; step != nullptr; step = step->getParentItem())
                ++depth;
            return depth;
        }

        void WinApiTreeView::WinApiItem::setCollapsed(bool value)
        {
            if (value != collapsed)
            {
                collapsed = value;
                if (parentTree != nullptr)
                    parentTree->updateWindow();
            }
            if (auto* tree = dynamic_cast<WinApiTreeView*>(parentTree))
                tree->markRowsChanged();
        }

        void WinApiTreeView::WinApiItem::setIcon(Image* image)
        {
            if (auto* previous = dynamic_cast<WinApiImage*>(icon))
                previous->removeListener(this);
            Item::setIcon(image);
            if (auto* next = dynamic_cast<WinApiImage*>(image))
                next->addListener(this);
        }

        void WinApiTreeView::WinApiItem::onImageLoaded(WinApiImage*)
        {
            if (parentTree != nullptr)
                parentTree->updateWindow();
        }

        void WinApiTreeView::WinApiItem::onImageUnloaded(WinApiImage* image) { onImageLoaded(image); }

        void WinApiTreeView::WinApiItem::onImageDestroyed(WinApiImage* image)
        {
            if (icon == image)
                icon = nullptr;
            onImageLoaded(image);
        }

        // Tree view ----------------------------------------------------------------------------------------

        WinApiTreeView::~WinApiTreeView()
        {
            unload();
            _selection.clear();
        }

        bool WinApiTreeView::scrollShown() const { return _scrollBar != nullptr && _scrollBar->isShown(); }

        float WinApiTreeView::getLayoutAllowedWidth() { return scrollShown() ? _area.width - 16.f : _area.width; }

        std::vector<TreeView::Item*> WinApiTreeView::visibleRows(size_t first, size_t count) const
        {
            RowWindow window{first, count};
            for (Item* item : _items)
            {
                if (window.done())
                    break;
                if (item->getParentItem() == nullptr)
                    window.walk(item);
            }
            return std::move(window.rows);
        }

        size_t WinApiTreeView::visibleRowCount() const
        {
            size_t count = 0;
            for (Item* item : _items)
                if (item->getParentItem() == nullptr)
                    count += countVisible(item);
            return count;
        }

        void WinApiTreeView::measureRows() { _rowHeight = drawing::measureText(drawing::fontOf(this), "A", 1).cy + 2; }

        void WinApiTreeView::placeScrollBar()
        {
            _scrollBar->setAreaInParent(qvMaths::Rectangle(std::max(_area.width - 16.f, 1.f), 0.f, 16.f, _area.height));
        }

        void WinApiTreeView::markRowsChanged()
        {
            _rowsChanged = true;
            if (_hwnd != nullptr && !_rowsRefreshPosted && PostMessageA(_hwnd, REFRESH_ROWS_MESSAGE, 0, 0))
                _rowsRefreshPosted = true;
        }

        void WinApiTreeView::refreshRows()
        {
            if (_rowsChanged)
                updateScrollRange();
        }

        void WinApiTreeView::updateWindow()
        {
            if (_hwnd == nullptr || _paintAsked)
                return;
            _paintAsked = true;
            invalidate();
        }

        void WinApiTreeView::updateScrollRange()
        {
            _rowsChanged = false;
            if (_scrollBar == nullptr)
                return;
            const int rows = int(visibleRowCount());
            _scrollBar->setMax((rows + 1) * _rowHeight);
            const bool visible = int(_area.height) < rows * _rowHeight;
            _scrollBar->setVisibility(visible);
            _scrollBar->setVisibleOnLoad(visible);
            _scrollBar->setActiveRange(int(_area.height) - _rowHeight);
        }

        void WinApiTreeView::setFont(Font* font)
        {
            storeFont(font);
            measureRows();
            invalidate();
        }

        void WinApiTreeView::load()
        {
            if (_loaded)
                return;
            HINSTANCE instance = WinApiWindowingSystem::instanceOf(this);
            HWND parent = parentWindow();
            const bool child = _parentComponent != nullptr;
            const char* className =
                registerHeldClass(child ? HELD_CLASS::TREE_VIEW_PARENT : HELD_CLASS::TREE_VIEW_CHILD, instance);
            if (!createWindow(className, className, WS_CHILD | WS_VISIBLE | 0x800, POPUP_STYLE, parent))
                return;
            _paintAsked = false;
            _rowsRefreshPosted = false;
            // Items keep their tree across an unload, and those made while detached get it back.
            for (Item* item : _items)
                item->setParentTree(this);
            measureRows();
            _scrollBar = WinApiScrollBar::createChild(this, float(_rowHeight), [this](ScrollBar*) { invalidate(); });
            placeScrollBar();
            updateScrollRange();
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiTreeView::unload()
        {
            destroyWindow();
            delete _scrollBar;
            _scrollBar = nullptr;
            _hoveredItem = nullptr;
        }

        TreeView::Item* WinApiTreeView::getItemAtAbsolutePosition(const qvMaths::Point& point)
        {
            return getItemAtRelativePosition(getCoordRelativeFromAbsolute(point));
        }

        TreeView::Item* WinApiTreeView::getItemAtRelativePosition(const qvMaths::Point& point)
        {
            refreshRows();
            const size_t skipped =
                scrollShown() && _rowHeight > 0 ? size_t(_scrollBar->getCurrentMin() / _rowHeight) : 0;
            const int y = int(std::trunc(point.y));
            if (_rowHeight <= 0)
                return nullptr;
            // The first row whose bottom edge is at or below y.
            const size_t row = y <= _rowHeight ? 0 : size_t((y + _rowHeight - 1) / _rowHeight - 1);
            const std::vector<Item*> rows = visibleRows(skipped + row, 1);
            return rows.empty() ? nullptr : rows.front();
        }

        TreeView::Item* WinApiTreeView::insertItem(const qvMemory::StringView& label, void* data, Item* parent)
        {
            Item* item = TreeView::insertItem(label, data, parent);
            updateWindow();
            markRowsChanged();
            return item;
        }

        void WinApiTreeView::deleteItem(Item* item, bool keepChildren)
        {
            if (item == nullptr || !holdsItem(item))
                return;
            std::vector<Item*> leaving;
            if (keepChildren)
                leaving.push_back(item);
            else
                collectSubtree(item, leaving);
            for (Item* gone : leaving)
            {
                _selection.erase(gone);
                if (_hoveredItem == gone)
                    _hoveredItem = nullptr;
            }
            TreeView::deleteItem(item, keepChildren);
            updateWindow();
            markRowsChanged();
        }

        void WinApiTreeView::changeItemLabel(Item* item, const qvMemory::StringView& label)
        {
            if (item == nullptr)
                return;
            item->setText(label);
            updateWindow();
        }

        void WinApiTreeView::clearItems()
        {
            TreeView::clearItems();
            _selection.clear();
            _hoveredItem = nullptr;
            updateWindow();
            markRowsChanged();
        }

        void WinApiTreeView::setSelectedItem(Item* item)
        {
            _selection.clear();
            if (item != nullptr)
                _selection.insert(item);
            invalidate();
        }

        void WinApiTreeView::callClickCallback(const ClickEventData& click)
        {
            ClickCallback callback = getClickCallback();
            if (!callback && _parentSystem != nullptr && _parentSystem->getInputSystem() != nullptr)
                callback = _parentSystem->getInputSystem()->getClickCallback();
            if (callback)
                callback(this, click);
        }

        void WinApiTreeView::hoverAt(const qvMaths::Point& point)
        {
            Item* item = getItemAtRelativePosition(point);
            if (item != _hoveredItem)
            {
                _hoveredItem = item;
                invalidate();
            }
        }

        void WinApiTreeView::onClick(const ClickEventData& click)
        {
            // A press acts on the row under the pointer where it is pressed. The hover alone can name another
            // row: rows move under a still pointer (a wheel scroll, an item inserted above) and no move
            // follows to update it.
            if (click.pressed)
                hoverAt(click.position);
            if (click.button == 2)
            {
                if (!click.pressed)
                    callClickCallback(click);
                else if (_selectOnRightClick)
                {
                    setSelectedItem(_hoveredItem);
                    if (_selectionCallback)
                        _selectionCallback(this);
                }
                return;
            }
            if (click.button != 1 || !click.pressed)
                return;
            if (_hoveredItem == nullptr)
            {
                _selection.clear();
                invalidate();
                return;
            }
            const int depth = static_cast<WinApiItem*>(_hoveredItem)->getDepth() * INDENT;
            const int x = int(std::trunc(click.position.x));
            if (x >= depth && x <= depth + _rowHeight)
            {
                _hoveredItem->setCollapsed(!_hoveredItem->getCollapsed());
                updateWindow();
                updateScrollRange();
                invalidate();
                return;
            }
            setSelectedItem(_hoveredItem);
            callClickCallback(click);
            if (_selectionCallback)
                _selectionCallback(this);
        }

        LRESULT WinApiTreeView::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                if (_scrollBar != nullptr)
                    placeScrollBar();
                updateScrollRange();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case REFRESH_ROWS_MESSAGE:
                _rowsRefreshPosted = false;
                refreshRows();
                return 0;
            case WM_CLOSE:
                unload();
                return 0;
            case WM_MOUSEMOVE:
                hoverAt(messagePoint(lParam));
                return 1;
            case WM_ERASEBKGND:
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 0;
            case WM_MOUSEWHEEL:
            {
                const WheelEventData wheel = buildWheelEventData(this, wParam, lParam);
                refreshRows();
                if (scrollShown() && !wheel.shiftDown)
                    _scrollBar->scrollBySteps(-wheel.delta);
                return 0;
            }
            case WM_MOUSELEAVE:
                _hoveredItem = nullptr;
                invalidate();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        void WinApiTreeView::drawItem(HDC dc, Item* item, RECT row, const Color& base, bool hovered, bool selected)
        {
            const int h = row.bottom - row.top;
            if (selected || hovered)
                drawing::fillWithDcBrush(dc, {0, row.top, row.right, row.bottom},
                                         drawing::toColorRef(base.getAssociateColor(selected ? 1.5f : 1.2f)));
            if (item->isParent())
            {
                const COLORREF expander =
                    drawing::toColorRef(drawing::themeColorsOf(this).text.getAssociateColor(1.4f));
                if (item->getCollapsed())
                {
                    const POINT corners[] = {{row.left + 4, row.top + 5},
                                             {row.left + h - 8, row.top + 5 + (h - 10) / 2},
                                             {row.left + 4, row.bottom - 5}};
                    gdiplus::drawPolygon(dc, expander, corners, 3);
                }
                else
                {
                    const POINT corners[] = {{row.left + h - 6, row.top + 5},
                                             {row.left + h - 6, row.bottom - 5},
                                             {row.left + 4, row.bottom - 5}};
                    gdiplus::fillPolygon(dc, expander, corners, 3);
                }
                row.left += h + 2;
            }
            auto* image = dynamic_cast<WinApiImage*>(item->getIcon());
            if (image != nullptr && image->getBitmap() != nullptr)
            {
                HDC memory = CreateCompatibleDC(dc);
                HGDIOBJ previous = SelectObject(memory, image->getBitmap());
                const int w = int(image->getWidth());
                const int ih = int(image->getHeight());
                if (image->getHasAlpha())
                {
                    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                    AlphaBlend(dc, row.left, row.top + 1, h - 2, h - 2, memory, 0, 0, w, ih, blend);
                }
                else
                    StretchBlt(dc, row.left, row.top + 1, h - 2, h - 2, memory, 0, 0, w, ih, SRCCOPY);
                SelectObject(memory, previous);
                DeleteDC(memory);
                row.left += h;
            }
            const qvMemory::StringView text = item->getText();
            DrawTextA(dc, text.getData(), int(text.getSize()), &row, DT_NOPREFIX);
        }

        LRESULT WinApiTreeView::paint(HDC dc)
        {
            _paintAsked = false;
            refreshRows();
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            RECT area = target.client();
            if (scrollShown())
                area.right -= int(_scrollBar->getWidth());
            const Color base = drawing::themeColorsOf(this).background.getColorForDepth(getZDepth());
            drawing::fillWithDcBrush(paintDc, area, drawing::toColorRef(base));
            if (_items.empty() || _rowHeight <= 0)
                return 0;
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(drawing::themeColorsOf(this).text));
            const size_t skipped = scrollShown() ? size_t(_scrollBar->getCurrentMin() / _rowHeight) : 0;
            const int shown = (area.bottom - area.top) / _rowHeight + 1;
            const std::vector<Item*> rows = visibleRows(skipped, size_t(shown));
            for (int k = 0; k < int(rows.size()); ++k)
            {
                Item* item = rows[size_t(k)];
                const RECT row = {static_cast<WinApiItem*>(item)->getDepth() * INDENT, k * _rowHeight, area.right,
                                  (k + 1) * _rowHeight};
                drawItem(paintDc, item, row, base, item == _hoveredItem, _selection.count(item) != 0);
            }
            return 0;
        }
    }
}
