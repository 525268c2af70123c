/*
 * Declares a tab control that is a single native window with painted tabs, where each tab owns a
 * separate window for its contents. The control keeps the measured strip height and the mouse
 * state, while each tab keeps its label width; the layout getters, the fitting of windows and the
 * painting all derive from these measurements.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiWindow;

        // A strip of rounded tabs along the top and a panel showing the active tab's window.
        class QV_WINUI_API WinApiTabWindow : public WinApiNativeControl<TabWindow>
        {
        public:
            // A tab has no native window of its own: it stores its label's width and the handle of
            // the tab window that paints it.
            class QV_WINUI_API WinApiTab : public TabWindow::Tab
            {
            public:
                explicit WinApiTab(WinApiTabWindow* parent) : Tab(parent) {}
                // Deletes the tab's window.
                ~WinApiTab() override;
                void setLabel(const qvMemory::StringView& label, bool redraw) override;
                // Must run again after each change of the label or the font, or clicks and
                // painting use an outdated width.
                void measureLabel();
                int32_t getLabelWidth() const { return _labelWidth; }
                void setWindow(HWND window) { _window = window; }

            private:
                // Null until the tab window is loaded; setLabel uses it to decide whether a redraw
                // makes sense.
                HWND _window = nullptr;
                // In pixels, without the 4 pixels of padding that painting and hit testing add.
                int32_t _labelWidth = 0;
            };

            explicit WinApiTabWindow(MainSystem* system) : WinApiNativeControl<TabWindow>(system) {}
            ~WinApiTabWindow() override;
            // The four layout getters describe the panel's inside. With an area of 400 by 300 and
            // a text height of 16, the offset is 2, 22 and the size 396 by 276.
            float getLayoutAllowedWidth() override { return _area.width - 4.f; }
            float getLayoutAllowedHeight() override { return _area.height - float(_stripTextHeight + 4) - 4.f; }
            float getLayoutAllowedOffsetX() override { return 2.f; }
            float getLayoutAllowedOffsetY() override { return float(_stripTextHeight + 6); }
            void setTheme(Theme* theme) override;
            void setFont(Font* font) override;
            void load() override;
            void unload() override;
            void updateWindow() override;
            Tab* createTab() override;
            Tab* addTab(const qvMemory::StringView& label) override;
            Tab* getTabFromPoint(const qvMaths::Point& point) override;
            void reorderTab(Tab* tab, uint32_t index) override;
            // Forgets the hovered and pressed tab when they are the erased one.
            void eraseTab(Tab* tab) override;
            void setActiveTab(Tab* tab) override;
            void fitWindowToTabArea(Window* window) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            int32_t getStripTextHeight() const { return _stripTextHeight; }
            Tab* getPressedTab() const { return _pressedTab; }
            Tab* getHoveredTab() const { return _hoveredTab; }
            LRESULT paint(HDC dc);

        private:
            void measureStrip();
            void invalidateStrip();
            void onHover(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);
            static WinApiWindow* windowOf(Tab* tab);

            // Neither pointer owns its tab; both are null when no tab is concerned, and eraseTab
            // and WM_MOUSELEAVE reset them.
            Tab* _hoveredTab = nullptr;
            Tab* _pressedTab = nullptr;
            int32_t _stripTextHeight = 0;
            bool _mouseInside = false;
            bool _tabPressed = false;
        };
    }
}
