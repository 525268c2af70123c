#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiScrollBar;

        // A drawn drop-down list: the field shows the selection, a press and release on it opens a pop-up
        // list of at most ten rows (scrolled by an embedded scroll bar beyond that). While the list is open
        // the field holds the mouse, so every mouse message arrives at the field.
        class QV_WINUI_API WinApiComboBox : public WinApiNativeControl<ComboBox>
        {
        public:
            explicit WinApiComboBox(MainSystem* system) : WinApiNativeControl<ComboBox>(system) {}
            ~WinApiComboBox() override;
            void load() override;
            void unload() override;
            void setSelectedEntry(Entry* entry) override;
            Entry* insertEntry(const qvMemory::StringView& label, void* data) override;
            void* deleteEntry(const qvMemory::StringView& label) override;
            void clearEntries() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            HWND getListWindow() const { return _listWindow; }
            WinApiScrollBar* getScrollBar() const { return _scrollBar; }
            bool isListOpen() const { return _listOpen; }
            int32_t getLineHeight() const { return _lineHeight; }
            // Row under a point of the field's client area, counted from the list's first row.
            int32_t indexAt(const qvMaths::Point& fieldPoint) const;

        private:
            LRESULT handleField(UINT message, WPARAM wParam, LPARAM lParam);
            LRESULT handleList(UINT message, WPARAM wParam, LPARAM lParam);
            RECT listRect() const;
            bool stripShown() const;
            bool inStrip(const POINT& screen) const;
            int32_t scrollOffset() const;
            void layoutScrollBar();
            void updateScrollRanges();
            void openList();
            void closeList();
            void redrawField() const;
            void redrawList() const;
            void onHover(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);
            void onWheel(float delta);
            void select(Entry* entry);
            LRESULT paintField(HDC dc);
            LRESULT paintList();

            HWND _listWindow = nullptr;
            WinApiScrollBar* _scrollBar = nullptr;
            int32_t _lineHeight = 0;
            int32_t _hoveredIndex = -1;
            bool _hovered = false;
            bool _pressed = false;
            bool _listOpen = false;
            bool _draggingThumb = false;
        };
    }
}
