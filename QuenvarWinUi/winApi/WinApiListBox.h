/*
 * Declares a list box that draws its rows itself and leaves the storing of items to its base; the
 * overrides that change items or selection add the repaint and, where the number of rows changes,
 * the new scroll range.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiScrollBar;

        // Rows of labels in label order, the hovered and the selected one highlighted, scrolled by an
        // embedded scroll bar along the right edge.
        class QV_WINUI_API WinApiListBox : public WinApiNativeControl<ListBox>
        {
        public:
            // Creates no window yet; that happens in load().
            explicit WinApiListBox(MainSystem* system) : WinApiNativeControl<ListBox>(system) {}
            ~WinApiListBox() override;
            void setFont(Font* font) override;
            void load() override;
            void unload() override;
            Item* insertItem(const qvMemory::StringView& label, void* data) override;
            void* deleteItem(const qvMemory::StringView& label) override;
            void changeItemLabel(const qvMemory::StringView& oldLabel, const qvMemory::StringView& newLabel) override;
            bool setSelected(const qvMemory::StringView& label) override;
            bool setSelectedIndex(uint32_t index) override;
            void clearItems() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // Null before load() and after unload().
            WinApiScrollBar* getScrollBar() const { return _scrollBar; }
            // Text height plus 4, so 16 gives 20; before the first measurement it is just 4.
            int32_t getRowHeight() const { return _rowTextHeight + 4; }
            // The row under a client point; -1 below the last item or without items.
            int32_t rowAt(const qvMaths::Point& point) const;
            LRESULT paint(HDC dc);

        private:
            void measureRows();
            void placeScrollBar();
            void updateScrollRange();
            void afterItemChange();
            bool scrollShown() const;
            bool inListArea(const qvMaths::Point& point) const;
            void onMouseMove(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);

            // Owned by the list: created in load() and deleted in unload().
            WinApiScrollBar* _scrollBar = nullptr;
            int32_t _rowTextHeight = 0;
            // -1 when the pointer is over no row; it has a meaning only while _mouseInside is set.
            int32_t _hoveredRow = -1;
            bool _mouseInside = false;
            // The left button went down over the rows and its release is still awaited.
            bool _pressed = false;
            // While set, mouse moves go to the scroll bar's thumb and not to the rows.
            bool _scrollBarDragged = false;
        };
    }
}
