#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <cstdint>
#include <set>
#include <unordered_set>
#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiScrollBar;

        // The visible items (roots, and the children of expanded items) one row each, indented by depth, with
        // expander triangles and icons, scrolled by whole rows.
        class QV_WINUI_API WinApiTreeView : public WinApiNativeControl<TreeView>
        {
        public:
            class QV_WINUI_API WinApiItem : public TreeView::Item, public WinApiImageLoadListener
            {
            public:
                ~WinApiItem() override;
                void setCollapsed(bool collapsed) override;
                void setIcon(Image* image) override;
                // Levels above the item; follows the item when a deletion moves it up.
                int32_t getDepth() const;

                void onImageLoaded(WinApiImage* image) override;
                void onImageUnloaded(WinApiImage* image) override;
                void onImageDestroyed(WinApiImage* image) override;
            };

            explicit WinApiTreeView(MainSystem* system) : WinApiNativeControl<TreeView>(system) {}
            ~WinApiTreeView() override;
            float getLayoutAllowedWidth() override;
            void setFont(Font* font) override;
            void load() override;
            void unload() override;
            Item* createItem() override { return new WinApiItem(); }
            Item* getSelectedItem() override { return _selection.empty() ? nullptr : *_selection.begin(); }
            Item* getItemAtAbsolutePosition(const qvMaths::Point& point) override;
            Item* getItemAtRelativePosition(const qvMaths::Point& point) override;
            Item* insertItem(const qvMemory::StringView& label, void* data, Item* parent) override;
            void deleteItem(Item* item, bool keepChildren) override;
            void changeItemLabel(Item* item, const qvMemory::StringView& label) override;
            void clearItems() override;
            void setSelectedItem(Item* item) override;
            // Once until the next paint: a batch of changes asks for one paint, not one each.
            void updateWindow() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // Roots, then the children of every expanded item before the item's next sibling.
            std::vector<Item*> visibleRows() const { return visibleRows(0, SIZE_MAX); }
            // Of those, the rows from `first` on, at most `count`: a walk that stops at the last one.
            std::vector<Item*> visibleRows(size_t first, size_t count) const;
            size_t visibleRowCount() const;
            // With its range brought up to date with the rows.
            WinApiScrollBar* getScrollBar()
            {
                refreshRows();
                return _scrollBar;
            }
            int32_t getRowHeight() const { return _rowHeight; }
            Item* getHoveredItem() const { return _hoveredItem; }
            void updateScrollRange();
            LRESULT paint(HDC dc);

        private:
            // The rows changed: the scroll range is brought up to date once, when the window's queue next
            // reaches it (or earlier, where the range is read), so that a batch of inserts walks the rows once.
            void markRowsChanged();
            // The same when the change added and removed so many rows: the range needs no walk of the rows.
            void markRowsChangedBy(size_t added, size_t removed);
            void postRefresh();
            // The rows from the item's down may look or sit otherwise: once the range is brought up to date,
            // those of them in view are repainted, and nothing when the item is below the view or hidden
            // under a collapsed row.
            void markChangedFrom(Item* item);
            // The same from a row, for a change whose item is gone.
            void markChangedFromRow(size_t row);
            // The first row past the view, and the item's row when it lies above that one (else SIZE_MAX).
            size_t viewEndRow() const;
            size_t rowUpToViewEnd(const Item* item) const;
            void refreshRows();
            // Asks for the paint that the changes marked since the last refresh need, given where the view
            // started and whether the scroll bar showed before the range was brought up to date.
            void invalidateChangedRows(size_t skippedBefore, bool scrollShownBefore);
            size_t skippedRows() const;
            void measureRows();
            void placeScrollBar();
            bool scrollShown() const;
            void hoverAt(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);
            void callClickCallback(const ClickEventData& click);
            struct RowStyle;
            void drawItem(HDC dc, const RowStyle& style, Item* item, RECT row, bool hovered, bool selected);

            WinApiScrollBar* _scrollBar = nullptr;
            std::set<Item*> _selection;
            Item* _hoveredItem = nullptr;
            int32_t _rowHeight = 0;
            bool _rowsChanged = false;
            // The visible rows, counted once and then kept by the inserts and deletes; counted again after any
            // other change (a collapse, a clear, children kept by a delete, a new window).
            size_t _rowCount = 0;
            bool _rowCountKnown = false;
            bool _rowsRefreshPosted = false;
            bool _paintAsked = false;
            // Set while the base class places rows: its whole-window repaint gives way to the tree's own.
            bool _placingRows = false;
            std::unordered_set<const Item*> _changedFrom;
            size_t _changedFromRow = SIZE_MAX;
            drawing::PaintBuffer _paintBuffer;
        };
    }
}
