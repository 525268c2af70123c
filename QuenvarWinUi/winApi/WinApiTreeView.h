#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <cstdint>
#include <set>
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
            void refreshRows();
            void measureRows();
            void placeScrollBar();
            bool scrollShown() const;
            void hoverAt(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);
            void callClickCallback(const ClickEventData& click);
            void drawItem(HDC dc, Item* item, RECT row, const Color& base, bool hovered, bool selected);

            WinApiScrollBar* _scrollBar = nullptr;
            std::set<Item*> _selection;
            Item* _hoveredItem = nullptr;
            int32_t _rowHeight = 0;
            bool _rowsChanged = false;
            bool _rowsRefreshPosted = false;
            bool _paintAsked = false;
        };
    }
}
