/*
 * Models a strip of labelled items that each carry a menu in a frame window of its own. An item
 * keeps its label, callback and width, and points back to the bar, while the bar lists its items
 * as raw pointers and tracks the hovered one and the open one apart. Window messages enter through
 * the bar's handleMessage, and an open menu reports back through onMenuClosed and onMenuMouseMove.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/Theme.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <functional>
#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiContextMenu;
        class WinApiToolBar;
        class WinApiWindow;

        // One labelled entry of a menu bar, with the menu shown under it inside a one-pixel frame.
        class QV_WINUI_API WinApiToolBarItem : public ToolBar::Item
        {
        public:
            WinApiToolBarItem(const qvMemory::StringView& label, std::function<void()> callback, WinApiToolBar* toolBar);
            ~WinApiToolBarItem() override;
            // An item holds raw pointers to its theme, frame window and menu, so a copy would
            // share them with the original; copying is ruled out.
            WinApiToolBarItem(const WinApiToolBarItem&) = delete;
            WinApiToolBarItem& operator=(const WinApiToolBarItem&) = delete;
            // The view points into _label, so it must not be kept longer than the item.
            qvMemory::StringView getLabel() override { return _label; }
            std::function<void()> getCallback() override { return _callback; }
            ContextMenu* getContextMenu() override;

            WinApiContextMenu* getMenu() const { return _menu; }
            WinApiWindow* getFrameWindow() const { return _frameWindow; }
            float getWidth() const { return _width; }
            void measure();

        private:
            qvMemory::String _label;
            std::function<void()> _callback;
            WinApiToolBar* _toolBar;
            Theme* _frameTheme = nullptr;
            WinApiWindow* _frameWindow = nullptr;
            WinApiContextMenu* _menu = nullptr;
            // A new item starts out 12 wide, before any measuring.
            float _width = 12.f;
        };

        // A strip of items; a click on one opens its menu, and with a menu open, moving over another item
        // switches to that item's menu.
        class QV_WINUI_API WinApiToolBar : public WinApiNativeControl<ToolBar>
        {
        public:
            explicit WinApiToolBar(MainSystem* system) : WinApiNativeControl<ToolBar>(system) {}
            ~WinApiToolBar() override;
            void setFont(Font* font) override;
            void load() override;
            void unload() override;
            Item* getItem(uint32_t index) override;
            // The size is narrowed to 32 bits to match the index type getItem takes.
            uint32_t getItemCount() override { return uint32_t(_items.size()); }
            Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) override;
            void clearItems() override;
            void computeAutomaticSize() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            WinApiToolBarItem* getOpenItem() const { return _openItem; }
            // Start of an item within the tool bar, from its item origin.
            float itemStart(size_t index) const;
            LRESULT paint(HDC dc);

            // The open menu's callbacks.
            void onMenuClosed(bool chosen);
            void onMenuMouseMove(const MouseMoveEventData& event);

        private:
            float originOffset() const;
            WinApiToolBarItem* itemAt(float x) const;
            void openHoveredMenu();
            void onMouseMove(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);

            std::vector<WinApiToolBarItem*> _items;
            // Kept apart from _openItem, since the pointer can reach another item while a menu is
            // still open; comparing the two tells when to switch. Both start null, and both point
            // at entries of _items, so they must not outlast them.
            WinApiToolBarItem* _hoveredItem = nullptr;
            WinApiToolBarItem* _openItem = nullptr;
            float _lineHeight = 0.f;
            bool _hovered = false;
            bool _pressed = false;
        };
    }
}
