/*
 * Declares a text field control that keeps its own caret index, selection range and scroll offset
 * as signed 32-bit fields, instead of leaving them to the native window. Window messages enter
 * through handleMessage, and const getters let other code read the state without changing it. The
 * positions all start at zero, so a new control has its caret at the front and nothing selected.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        // A single-line field: a rich-edit window holds the focus and the caret, while the text (the
        // component's label), caret, selection, scrolling, clipboard commands and drawing are the toolkit's.
        class QV_WINUI_API WinApiEditBox : public WinApiNativeControl<EditBox>
        {
        public:
            explicit WinApiEditBox(MainSystem* system) : WinApiNativeControl<EditBox>(system) {}
            ~WinApiEditBox() override;
            void setLabel(const qvMemory::StringView& label) override;
            void load() override;
            void unload() override;
            void setPlaceHolder(const qvMemory::StringView& placeHolder) override;
            void setCaretPosition(uint32_t index) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            int32_t getCaretIndex() const { return _caretIndex; }
            int32_t getSelectionStart() const { return _selectionStart; }
            int32_t getSelectionEnd() const { return _selectionEnd; }
            int32_t getScrollOffset() const { return _scrollOffset; }
            // The caret index under a client x.
            int32_t hitIndex(float x) const;
            LRESULT paint(HDC dc);

        private:
            // Returns a string by value, so changing the result does not change the control's
            // text; an edited string has to be handed back through setText.
            std::string text() const;
            void setText(const std::string& text);
            int prefixWidth(size_t characters) const;
            // Any equal pair counts as no selection, not just the initial zeros: start 3 with end
            // 3 selects nothing, while 3 with 5 is a selection.
            bool hasSelection() const { return _selectionStart != _selectionEnd; }
            void clearSelection();
            void adjustScroll();
            void placeCaret();
            void redraw() { invalidate(); }
            void extendSelectionTo(int32_t index);
            void deleteSelection();
            void copySelection();
            void onKey(uint32_t key, bool pressed);
            void onChar(unsigned char character);
            void onMouseMove(const qvMaths::Point& point);
            void onButton(const ClickEventData& click);
            int caretY() const;
            int areaHeight() const;

            int32_t _caretIndex = 0;
            int32_t _selectionAnchor = 0;
            int32_t _selectionStart = 0;
            int32_t _selectionEnd = 0;
            int32_t _scrollOffset = 0;
            bool _hovered = false;
            bool _focused = false;
            bool _selecting = false;
            bool _shiftDown = false;
        };
    }
}
