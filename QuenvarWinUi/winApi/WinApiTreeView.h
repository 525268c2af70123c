#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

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
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // Roots, then the children of every expanded item before the item's next sibling.
            std::vector<Item*> visibleRows() const;
            WinApiScrollBar* getScrollBar() const { return _scrollBar; }
            int32_t getRowHeight() const { return _rowHeight; }
            Item* getHoveredItem() const { return _hoveredItem; }
            void updateScrollRange();
            LRESULT paint(HDC dc);

        private:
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
        };
    }
}
