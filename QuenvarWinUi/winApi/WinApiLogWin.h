/*
 * Declares a log window that paints the lines kept by its base over a rich-edit control and also
 * answers text queries from them.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiScrollBar;

        // A read-only rich-edit host on which the kept lines are painted in one colour, scrolled by an
        // embedded scroll bar that follows the newest line.
        class QV_WINUI_API WinApiLogWin : public WinApiNativeControl<LogWin>
        {
        public:
            // Creates no window; lines can be added before load() and appear once it has run.
            explicit WinApiLogWin(MainSystem* system) : WinApiNativeControl<LogWin>(system) {}
            ~WinApiLogWin() override;
            float getLayoutAllowedWidth() override;
            float getLayoutAllowedHeight() override;
            void setFont(Font* font) override;
            void load() override;
            void unload() override;
            const ScrollBar* getVerticalScrollBar() const override;
            void addLine(const qvMemory::StringView& text) override;
            void clear() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);
            LRESULT answerTextQuery(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

        private:
            void measureLines();
            void placeScrollBar();
            void updateScrollRange();
            // False for a null bar as well as for a hidden one.
            static bool shown(const WinApiScrollBar* scrollBar);

            // Owned: created in load(), deleted in unload() and null outside that time.
            WinApiScrollBar* _scrollBar = nullptr;
            // Owned in the same way. It starts hidden and is scrolled by the wheel with shift held
            // down.
            WinApiScrollBar* _horizontalScrollBar = nullptr;
        };
    }
}
