/*
 * Shows a tree of items as rows of equal height in a native window, with a scroll bar that appears
 * when the rows don't fit. Changes to items are only marked at first: one posted message per batch
 * leads to refreshRows, which updates the scroll range and invalidates from the first changed row
 * down. A change too broad for that asks for one full repaint through updateWindow, and further
 * marks of changed rows are dropped until paint runs. Hit testing, the wheel and painting call
 * refreshRows themselves, so they work on current rows even when the posted message has not
 * arrived. Item pointers are held in the selection, the hover and the change marks, so removing
 * items has to clear them there too.
 */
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
            // Pixels a row moves right per level of depth: an item at depth 2 starts at x 48.
            constexpr int INDENT = 24;
            // Posted to itself once per batch of row changes.
            constexpr UINT REFRESH_ROWS_MESSAGE = WM_APP + 0x1A0;

            // Visits the visible rows in order, each with its row index, until the visitor returns false;
            // returns false when the visitor stopped the walk.
            template <class Visit>
            bool walkRows(TreeView::Item* item, size_t& row, Visit& visit)
            {
                // The index is shared by reference through the whole recursion, so numbering runs
                // on from one subtree into the next. The item is visited before its collapse is
                // tested, because a collapsed item still has a row itself.
                if (!visit(item, row++))
                    return false;
                if (item->getCollapsed())
                    return true;
                for (uint32_t i = 0; i < item->getChildCount(); ++i)
                    if (!walkRows(item->getChild(i), row, visit))
                        return false;
                return true;
            }

            template <class Visit>
            void walkAllRows(const std::vector<TreeView::Item*>& items, Visit visit)
            {
                size_t row = 0;
                // Walks start at roots alone; a nested item found in the list is reached through
                // its parent and would otherwise be visited twice.
                for (TreeView::Item* item : items)
                    if (item->getParentItem() == nullptr && !walkRows(item, row, visit))
                        return;
            }

            // Whether the item has a row: no item above it is collapsed.
            bool shownInTree(const TreeView::Item* item)
            {
                // The item's own collapse plays no part here, as it hides the rows below it and
                // not its own.
                for (const TreeView::Item* above = item->getParentItem(); above != nullptr;
                     above = above->getParentItem())
                    if (above->getCollapsed())
                        return false;
                return true;
            }

            // Rows the item takes up, itself included, provided it has a row at all. An open item
            // with two leaves and a collapsed child holding five more counts as 4.
            size_t countVisible(const TreeView::Item* item)
            {
                size_t count = 1;
                if (!item->getCollapsed())
                    for (uint32_t i = 0; i < item->getChildCount(); ++i)
                        count += countVisible(item->getChild(i));
                return count;
            }

            // The first visible row before `end` whose item the test takes; SIZE_MAX when none is.
            template <class Test>
            size_t firstRowBefore(const std::vector<TreeView::Item*>& items, size_t end, Test test)
            {
                size_t found = SIZE_MAX;
                walkAllRows(items, [&](TreeView::Item* item, size_t row) {
                    // Ending the walk here limits the cost to the rows before `end`, however large
                    // the tree is.
                    if (row >= end)
                        return false;
                    if (!test(item))
                        return true;
                    found = row;
                    return false;
                });
                return found;
            }

            // Holds the flag set for the span of a change made through the base class.
            class FlagHeld
            {
            public:
                explicit FlagHeld(bool& flag) : _flag(flag) { _flag = true; }
                FlagHeld(const FlagHeld&) = delete;
                FlagHeld& operator=(const FlagHeld&) = delete;
                // Clears the flag rather than restoring its earlier value, so two holders of one
                // flag must not be nested: the inner one would end the span of the outer.
                ~FlagHeld() { _flag = false; }

            private:
                bool& _flag;
            };

            // The item and every item below it.
            void collectSubtree(TreeView::Item* item, std::vector<TreeView::Item*>& items)
            {
                // Collapse is ignored on purpose: a hidden item can still be selected or marked,
                // and its pointer has to be dropped as well.
                items.push_back(item);
                for (uint32_t i = 0; i < item->getChildCount(); ++i)
                    collectSubtree(item->getChild(i), items);
            }
        }

        // Item ---------------------------------------------------------------------------------------------

        WinApiTreeView::WinApiItem::~WinApiItem()
        {
            // The image keeps this item as a listener, so it has to be told before the item goes,
            // or it would later call a destroyed object.
            if (auto* image = dynamic_cast<WinApiImage*>(icon))
                image->removeListener(this);
        }

        int32_t WinApiTreeView::WinApiItem::getDepth() const
        {
            // A root has depth 0, and each parent above adds one.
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
            // Runs even when the value did not change, and costs a recount at most. The count is
            // dropped rather than adjusted, because a toggle shows or hides a whole subtree.
            if (auto* tree = dynamic_cast<WinApiTreeView*>(parentTree))
                tree->markRowsChanged();
        }

        void WinApiTreeView::WinApiItem::setIcon(Image* image)
        {
            // The old image is left before the base class replaces `icon`, since afterwards its
            // pointer would be lost and it would go on notifying this item.
            if (auto* previous = dynamic_cast<WinApiImage*>(icon))
                previous->removeListener(this);
            Item::setIcon(image);
            if (auto* next = dynamic_cast<WinApiImage*>(image))
                next->addListener(this);
        }

        void WinApiTreeView::WinApiItem::onImageLoaded(WinApiImage*)
        {
            // An icon takes up room only once its bitmap exists, so loading or unloading one
            // shifts the label and the row must be drawn again.
            if (parentTree != nullptr)
                parentTree->updateWindow();
        }

        void WinApiTreeView::WinApiItem::onImageUnloaded(WinApiImage* image) { onImageLoaded(image); }

        void WinApiTreeView::WinApiItem::onImageDestroyed(WinApiImage* image)
        {
            // The pointer is dropped before the repaint is asked for, so that neither drawItem nor
            // the destructor reaches the dead image. The comparison spares a different icon set in
            // the meantime.
            if (icon == image)
                icon = nullptr;
            onImageLoaded(image);
        }

        // Tree view ----------------------------------------------------------------------------------------

        WinApiTreeView::~WinApiTreeView()
        {
            // Within a destructor this call resolves to this class's own unload, not to an
            // override in a derived class.
            unload();
            _selection.clear();
        }

        // False before load and after unload, when there is no bar, so callers may use _scrollBar
        // freely once this returns true.
        bool WinApiTreeView::scrollShown() const { return _scrollBar != nullptr && _scrollBar->isShown(); }

        // The 16 is the width placeScrollBar gives the bar; the two must change together.
        float WinApiTreeView::getLayoutAllowedWidth() { return scrollShown() ? _area.width - 16.f : _area.width; }

        std::vector<TreeView::Item*> WinApiTreeView::visibleRows(size_t first, size_t count) const
        {
            std::vector<Item*> rows;
            // The visitor adds a row before it tests the size, so a count of zero starting at row
            // 0 would still return one row.
            if (count == 0)
                return rows;
            walkAllRows(_items, [&](Item* item, size_t row) {
                // Rows before `first` are walked but not kept. With first 2 and count 3, rows 2, 3
                // and 4 are added and the walk stops at row 4.
                if (row >= first)
                    rows.push_back(item);
                return rows.size() < count;
            });
            return rows;
        }

        // Walks every open branch, so it is costly on a large tree; updateScrollRange calls it
        // only when the kept count can't be relied on.
        size_t WinApiTreeView::visibleRowCount() const
        {
            size_t count = 0;
            for (Item* item : _items)
                if (item->getParentItem() == nullptr)
                    count += countVisible(item);
            return count;
        }

        // The height of one letter plus 2 pixels serves all rows, which lets row positions be
        // found by plain multiplication and division. It depends on the font, so it is measured
        // again on load and on a font change.
        void WinApiTreeView::measureRows() { _rowHeight = drawing::measureText(drawing::fontOf(this), "A", 1).cy + 2; }

        void WinApiTreeView::placeScrollBar()
        {
            // Needs an existing bar. A tree 200 wide puts it at x 184; the lower limit of 1 keeps
            // x from going negative in a tree narrower than the bar.
            _scrollBar->setAreaInParent(qvMaths::Rectangle(std::max(_area.width - 16.f, 1.f), 0.f, 16.f, _area.height));
        }

        // For changes whose effect on the row count is not known: the next updateScrollRange walks
        // the tree again. Without a window nothing is posted, and load does the counting.
        void WinApiTreeView::markRowsChanged()
        {
            _rowCountKnown = false;
            _rowsChanged = true;
            postRefresh();
        }

        void WinApiTreeView::markRowsChangedBy(size_t added, size_t removed)
        {
            // Adjusting a known count spares a walk of the tree per insertion: 10 rows less a
            // removed subtree of 3 gives 7. The subtraction is capped so that the unsigned count
            // can't wrap below zero, and an unknown count is left to be taken afresh.
            if (_rowCountKnown)
                _rowCount = _rowCount + added - std::min(removed, _rowCount);
            _rowsChanged = true;
            postRefresh();
        }

        void WinApiTreeView::postRefresh()
        {
            // The flag is set only if posting worked, so after a failure the next change tries
            // again. While it is set, a thousand insertions share one message.
            if (_hwnd != nullptr && !_rowsRefreshPosted && PostMessageA(_hwnd, REFRESH_ROWS_MESSAGE, 0, 0))
                _rowsRefreshPosted = true;
        }

        void WinApiTreeView::markChangedFrom(Item* item)
        {
            // With a full repaint already pending, a narrower mark would add nothing. What is
            // stored is the item and not its row, since later changes in the same batch may move
            // it; deleteItem must therefore erase it.
            if (_hwnd == nullptr || _paintAsked)
                return;
            _changedFrom.insert(item);
            postRefresh();
        }

        void WinApiTreeView::markChangedFromRow(size_t row)
        {
            // SIZE_MAX stands for a row not found before the end of the view, whose removal moves
            // nothing in sight.
            if (_hwnd == nullptr || _paintAsked || row == SIZE_MAX)
                return;
            _changedFromRow = std::min(_changedFromRow, row);
            postRefresh();
        }

        size_t WinApiTreeView::viewEndRow() const
        {
            // One past the last row that can be in view, counting a partly visible one. With 3
            // rows skipped, a height of 100 and rows of 18, that is 3 + 5 + 1 = 9. With no row
            // height yet it equals the skipped rows.
            return skippedRows() + (_rowHeight > 0 ? size_t(std::max(int(_area.height), 0) / _rowHeight) + 1 : 0);
        }

        size_t WinApiTreeView::rowUpToViewEnd(const Item* item) const
        {
            return firstRowBefore(_items, viewEndRow(), [&](const Item* row) { return row == item; });
        }

        size_t WinApiTreeView::skippedRows() const
        {
            // The fraction is cut off, so the view moves by whole rows: an offset of 45 with rows
            // of 18 skips 2.
            return scrollShown() && _rowHeight > 0 ? size_t(_scrollBar->getCurrentMin() / _rowHeight) : 0;
        }

        void WinApiTreeView::refreshRows()
        {
            // A mark in _changedFromRow does not pass this test by itself; deleteItem, which sets
            // it, goes on to mark the row count changed as well.
            if (!_rowsChanged && _changedFrom.empty())
                return;
            // Both are read before updateScrollRange, which can show or hide the bar, so that
            // invalidateChangedRows can tell whether the view itself moved.
            const size_t skipped = skippedRows();
            const bool shown = scrollShown();
            if (_rowsChanged)
                updateScrollRange();
            invalidateChangedRows(skipped, shown);
        }

        void WinApiTreeView::invalidateChangedRows(size_t skippedBefore, bool scrollShownBefore)
        {
            if (_changedFrom.empty() && _changedFromRow == SIZE_MAX)
                return;
            if (skippedRows() != skippedBefore || scrollShown() != scrollShownBefore || _rowHeight <= 0)
            {
                // The rows in view moved, or the text area changed width.
                _changedFrom.clear();
                _changedFromRow = SIZE_MAX;
                updateWindow();
                return;
            }
            const size_t skipped = skippedRows();
            const size_t end = std::min(viewEndRow(), _changedFromRow);
            // A changed item's row found comes before `end`, so before the changed row too.
            size_t first = _changedFromRow;
            // All marked items are looked up in a single walk that ends at the topmost one, rather
            // than in one walk per item.
            if (!_changedFrom.empty())
                first = std::min(first, firstRowBefore(_items, end, [&](const Item* item) {
                                     return _changedFrom.count(item) != 0;
                                 }));
            // Cleared before the early returns below, so a change out of view is not looked for
            // again at the next refresh.
            _changedFrom.clear();
            _changedFromRow = SIZE_MAX;
            if (first >= viewEndRow())
                first = SIZE_MAX;
            if (first == SIZE_MAX || _hwnd == nullptr || _paintAsked)
                return;
            // A change above the view moves every row in it. The scroll bar paints itself when its range
            // moves its thumb: the tree, which does not clip its children, would otherwise repaint it too.
            RECT changed;
            GetClientRect(_hwnd, &changed);
            // With 3 rows skipped and rows of 18, a first changed row of 5 gives a top of 36. For
            // a row at or above the first one in view, top stays at 0 and the whole height is
            // redrawn.
            if (first > skipped)
                changed.top = LONG((first - skipped) * size_t(_rowHeight));
            if (scrollShown())
                changed.right -= LONG(_scrollBar->getWidth());
            RedrawWindow(_hwnd, &changed, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        }

        void WinApiTreeView::updateWindow()
        {
            // While _placingRows is held, a repaint requested from within the base class is
            // ignored, because the caller marks just the rows concerned afterwards.
            if (_hwnd == nullptr || _paintAsked || _placingRows)
                return;
            // Stays set until paint clears it, so repeated requests cost one invalidation. The
            // marks are dropped because the full repaint covers them.
            _paintAsked = true;
            _changedFrom.clear();
            _changedFromRow = SIZE_MAX;
            invalidate();
        }

        // Brings the bar's range and visibility in line with the number of rows. Without a bar it
        // only clears the change flag, and load calls it again once the bar exists.
        void WinApiTreeView::updateScrollRange()
        {
            _rowsChanged = false;
            if (_scrollBar == nullptr)
                return;
            if (!_rowCountKnown)
                _rowCount = visibleRowCount();
            _rowCountKnown = true;
            const int rows = int(_rowCount);
            // The range has one row to spare beyond the content. Ten rows of 18 in a height of 100
            // give a maximum of 198 and an active range of 82, and the bar is shown because 100 is
            // less than 180.
            _scrollBar->setMax((rows + 1) * _rowHeight);
            const bool visible = int(_area.height) < rows * _rowHeight;
            // Showing a shown bar again is a round trip to the window server for nothing. Its own style says
            // what it was set to: it reads as hidden while the tree itself is.
            HWND bar = _scrollBar->getWindowHandle();
            const bool set = bar != nullptr && (GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) != 0;
            if (bar == nullptr || visible != set)
                _scrollBar->setVisibility(visible);
            _scrollBar->setVisibleOnLoad(visible);
            _scrollBar->setActiveRange(int(_area.height) - _rowHeight);
        }

        void WinApiTreeView::setFont(Font* font)
        {
            storeFont(font);
            // The row height follows the font and must be renewed before the repaint, or rows
            // would be placed by the old height.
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
            // Both flags wait for a message to the window that set them. After a reload that
            // message can no longer arrive, and a flag left set would hold back the requests made
            // for the new window.
            _paintAsked = false;
            _rowsRefreshPosted = false;
            _rowCountKnown = false;
            // Items keep their tree across an unload, and those made while detached get it back.
            for (Item* item : _items)
                item->setParentTree(this);
            // Comes before the bar is created, as the row height is passed to it, and before the
            // scroll range, which is computed from it.
            measureRows();
            _scrollBar = WinApiScrollBar::createChild(this, float(_rowHeight), [this](ScrollBar*) { invalidate(); });
            placeScrollBar();
            updateScrollRange();
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiTreeView::unload()
        {
            // The items themselves stay, so a later load shows the same tree. Resetting _scrollBar
            // to null is what makes scrollShown false and keeps later calls off the deleted bar.
            destroyWindow();
            _paintBuffer.release();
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
            // Pending changes are settled first, since they can alter how many rows are skipped
            // and so which item lies at this height.
            refreshRows();
            const size_t skipped = skippedRows();
            // With rows of 18, y 18 gives row 0 and y 19 gives row 1, as (19 + 17) / 18 - 1 = 1.
            // Negative heights fall to row 0, and a height past the last row finds nothing and
            // gives null.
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
            Item* item = nullptr;
            {
                // The flag covers the base call alone, so that inserting doesn't lead to a full
                // repaint; the marks below ask for just the rows from the parent down.
                const FlagHeld placing(_placingRows);
                item = TreeView::insertItem(label, data, parent);
            }
            // The parent's row gains an expander when this is its first child; a row hidden under a
            // collapsed one changes nothing else.
            const bool shown = shownInTree(item);
            // A null parent never reaches the child count: an item with nothing above it is always
            // shown, which settles the test first.
            if (shown || parent->getChildCount() == 1)
                markChangedFrom(parent != nullptr ? parent : item);
            markRowsChangedBy(shown ? 1 : 0, 0);
            return item;
        }

        void WinApiTreeView::deleteItem(Item* item, bool keepChildren)
        {
            // An item this tree does not hold is left alone, which also keeps its rows from being
            // subtracted from the count.
            if (item == nullptr || !holdsItem(item))
                return;
            std::vector<Item*> leaving;
            if (keepChildren)
                leaving.push_back(item);
            else
                collectSubtree(item, leaving);
            // Done while the items still exist, so no set or hover keeps a pointer to a deleted
            // one. With keepChildren the children live on and keep their selection and marks.
            for (Item* gone : leaving)
            {
                _selection.erase(gone);
                _changedFrom.erase(gone);
                if (_hoveredItem == gone)
                    _hoveredItem = nullptr;
            }
            // Parent, row, visibility and count are all taken before the base class deletes the
            // item, because none of them can be asked of it afterwards.
            Item* parent = item->getParentItem();
            // A root's row is found before it goes: no item left above it would name it.
            const size_t rootRow = parent == nullptr ? rowUpToViewEnd(item) : SIZE_MAX;
            // Kept children move under the parent, each with the parent's collapse: counted again.
            const bool shown = shownInTree(item);
            // Only rows that were visible count. Removing a shown, open item with three leaves
            // takes off 4; removing one under a collapsed parent takes off 0.
            const size_t shownRows = keepChildren || !shown ? 0 : countVisible(item);
            {
                const FlagHeld placing(_placingRows);
                TreeView::deleteItem(item, keepChildren);
            }
            // The parent's row loses its expander with its last child.
            if (parent == nullptr)
                markChangedFromRow(rootRow);
            else if (shown || parent->getChildCount() == 0)
                markChangedFrom(parent);
            if (keepChildren)
                markRowsChanged();
            else
                markRowsChangedBy(0, shownRows);
        }

        void WinApiTreeView::changeItemLabel(Item* item, const qvMemory::StringView& label)
        {
            if (item == nullptr)
                return;
            {
                const FlagHeld placing(_placingRows);
                item->setText(label);
            }
            // A new label leaves the row count as it was, so marking the item is enough and the
            // scroll range is not touched.
            markChangedFrom(item);
        }

        void WinApiTreeView::clearItems()
        {
            TreeView::clearItems();
            // The pointers in these sets are only dropped, not followed, so it does no harm that
            // the items have already gone.
            _selection.clear();
            _changedFrom.clear();
            _changedFromRow = SIZE_MAX;
            _hoveredItem = nullptr;
            updateWindow();
            markRowsChanged();
        }

        void WinApiTreeView::setSelectedItem(Item* item)
        {
            // The selection is replaced, not added to, and null empties it. The selection callback
            // is not called here; onClick does that itself, so setting a selection from code stays
            // silent.
            _selection.clear();
            if (item != nullptr)
                _selection.insert(item);
            invalidate();
        }

        void WinApiTreeView::callClickCallback(const ClickEventData& click)
        {
            // The tree's own callback comes first; the one of the input system is used only when
            // the tree has none.
            ClickCallback callback = getClickCallback();
            if (!callback && _parentSystem != nullptr && _parentSystem->getInputSystem() != nullptr)
                callback = _parentSystem->getInputSystem()->getClickCallback();
            if (callback)
                callback(this, click);
        }

        void WinApiTreeView::hoverAt(const qvMaths::Point& point)
        {
            Item* item = getItemAtRelativePosition(point);
            // Moves within one row repaint nothing. Past the last row the item is null, which
            // removes the highlight.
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
            // Button 2 reports its click on release, while its press can only select, and only if
            // _selectOnRightClick is set. For button 1 everything happens on the press.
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
            // A press below the last row empties the selection and returns before either callback
            // is called.
            if (_hoveredItem == nullptr)
            {
                _selection.clear();
                invalidate();
                return;
            }
            // The cast relies on every item in the tree being a WinApiItem.
            const int depth = static_cast<WinApiItem*>(_hoveredItem)->getDepth() * INDENT;
            const int x = int(std::trunc(click.position.x));
            // The expander's square begins at the item's indent and is one row height wide: at
            // depth 2 with rows of 18, x from 48 to 66 toggles the item instead of selecting it.
            if (x >= depth && x <= depth + _rowHeight)
            {
                _hoveredItem->setCollapsed(!_hoveredItem->getCollapsed());
                updateWindow();
                // Updates the bar at once instead of waiting for the posted refresh.
                updateScrollRange();
                invalidate();
                return;
            }
            // The selection is set before the callbacks run, so they see the new one.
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
                // Windows sends a first WM_SIZE while the window is still being created, when load
                // has not made the bar yet.
                if (_scrollBar != nullptr)
                    placeScrollBar();
                updateScrollRange();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
                // For WM_PRINT, wParam carries the device context to draw into.
                return paint(HDC(wParam));
            case REFRESH_ROWS_MESSAGE:
                // Cleared before the refresh, so that a change made during it can post a new
                // message.
                _rowsRefreshPosted = false;
                refreshRows();
                return 0;
            case WM_CLOSE:
                unload();
                return 0;
            case WM_MOUSEMOVE:
                hoverAt(messagePoint(lParam));
                return 1;
            // Painting fills the background itself; erasing it beforehand would only cause
            // flicker.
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
                // The range has to be current before scrolling, or rows just inserted could not be
                // reached. With shift held the wheel does not scroll.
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

        // What every row of one paint is drawn with, looked up once per paint.
        struct WinApiTreeView::RowStyle
        {
            // The canvas is held by reference, so it must outlive the style; paint declares it
            // first for that reason.
            Color base;
            COLORREF expander;
            gdiplus::Canvas& canvas;
        };

        // `row` is a copy used as a cursor: its left edge moves past the expander and then the
        // icon, and the label is drawn in what remains.
        void WinApiTreeView::drawItem(HDC dc, const RowStyle& style, Item* item, RECT row, bool hovered, bool selected)
        {
            const int h = row.bottom - row.top;
            // The highlight starts at x 0 and not at the indent, so it spans the full width. A row
            // both selected and hovered gets the selected shade.
            if (selected || hovered)
                drawing::fillWithDcBrush(dc, {0, row.top, row.right, row.bottom},
                                         drawing::toColorRef(style.base.getAssociateColor(selected ? 1.5f : 1.2f)));
            if (item->isParent())
            {
                if (item->getCollapsed())
                {
                    // A triangle pointing right. For a row of 18 at left 24 and top 0, the corners
                    // are (28, 5), (34, 9) and (28, 13).
                    const POINT corners[] = {{row.left + 4, row.top + 5},
                                             {row.left + h - 8, row.top + 5 + (h - 10) / 2},
                                             {row.left + 4, row.bottom - 5}};
                    style.canvas.drawPolygon(style.expander, corners, 3);
                }
                else
                {
                    // A triangle filling the lower right corner of its box: for the same row, (36,
                    // 5), (36, 13) and (28, 13).
                    const POINT corners[] = {{row.left + h - 6, row.top + 5},
                                             {row.left + h - 6, row.bottom - 5},
                                             {row.left + 4, row.bottom - 5}};
                    style.canvas.fillPolygon(style.expander, corners, 3);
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
                    // Constant opacity is left at 255, so the bitmap's own alpha alone decides;
                    // AlphaBlend expects colours already multiplied by it.
                    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                    AlphaBlend(dc, row.left, row.top + 1, h - 2, h - 2, memory, 0, 0, w, ih, blend);
                }
                else
                    StretchBlt(dc, row.left, row.top + 1, h - 2, h - 2, memory, 0, 0, w, ih, SRCCOPY);
                // The previous bitmap goes back in before the context is deleted, since GDI won't
                // delete a bitmap that is still selected into one.
                SelectObject(memory, previous);
                DeleteDC(memory);
                row.left += h;
            }
            const qvMemory::StringView text = item->getText();
            // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter. The
            // length is passed along, so the text needs no terminating zero.
            DrawTextA(dc, text.getData(), int(text.getSize()), &row, DT_NOPREFIX);
        }

        LRESULT WinApiTreeView::paint(HDC dc)
        {
            // Cleared at the start, so a change that comes up from here on can ask for a repaint
            // again.
            _paintAsked = false;
            // Must come before the rows and the bar are read below, as it can change both the
            // skipped rows and whether the bar is shown.
            refreshRows();
            drawing::PaintTarget target(_hwnd, dc, _paintBuffer);
            HDC paintDc = target.dc();
            RECT area = target.client();
            if (scrollShown())
                area.right -= int(_scrollBar->getWidth());
            // Only the rows the window asked for are drawn: the rest of the picture stays as it was.
            const RECT& asked = target.updated();
            RECT fill = area;
            fill.top = std::max(area.top, asked.top);
            fill.bottom = std::min(area.bottom, asked.bottom);
            const ThemeColors colors = drawing::themeColorsOf(this);
            const Color base = colors.background.getColorForDepth(getZDepth());
            drawing::fillWithDcBrush(paintDc, fill, drawing::toColorRef(base));
            // Also guards the divisions below against a row height of zero.
            if (_items.empty() || _rowHeight <= 0 || fill.bottom <= fill.top)
                return 0;
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
            // For a fill from 40 to 100 with rows of 18, rows 2 to 5 are drawn, as 99 / 18 = 5.
            // The bottom edge is exclusive, so without the -1 a fill ending at 36 would also fetch
            // row 2, which lies wholly outside it.
            const int firstShown = fill.top / _rowHeight;
            const int lastShown = (fill.bottom - 1) / _rowHeight;
            const std::vector<Item*> rows =
                visibleRows(skippedRows() + size_t(firstShown), size_t(lastShown - firstShown + 1));
            gdiplus::Canvas canvas(paintDc);
            const RowStyle style{base, drawing::toColorRef(colors.text.getAssociateColor(1.4f)), canvas};
            // Fewer rows than asked for come back when the tree ends within the area; the
            // background fill has already covered the rest.
            for (int k = 0; k < int(rows.size()); ++k)
            {
                Item* item = rows[size_t(k)];
                // Positions count from the top of the view: the scroll offset went into choosing
                // the rows and must not be applied again.
                const int top = (firstShown + k) * _rowHeight;
                const RECT row = {static_cast<WinApiItem*>(item)->getDepth() * INDENT, top, area.right,
                                  top + _rowHeight};
                drawItem(paintDc, style, item, row, item == _hoveredItem, _selection.count(item) != 0);
            }
            return 0;
        }
    }
}
