/*
 * Declares a pop-up menu run as one Win32 control, and the item type that pairs a label with a
 * callback. The menu holds its rows in one list, where rowHeight takes a null entry for a
 * separator and sizes the others from the line height. Window messages come in through
 * handleMessage, and the two callbacks pass closing clicks and outside mouse moves back to the
 * owner.
 */
#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

#include <functional>
#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        // Answers the base item's queries from a label and callback given at construction; there
        // are no setters, so a changed entry means a new item.
        class QV_WINUI_API WinApiContextMenuItem : public ContextMenu::Item
        {
        public:
            WinApiContextMenuItem(const qvMemory::StringView& label, std::function<void()> callback)
            : _label(label), _callback(std::move(callback))
            {
            }
            qvMemory::StringView getLabel() override { return _label; }
            // Returned by value, so the caller holds a function that stays valid even if running
            // it clears the menu.
            std::function<void()> getCallback() override { return _callback; }

        private:
            qvMemory::String _label;
            std::function<void()> _callback;
        };

        // A borderless, non-activating pop-up of items and separators; it holds the mouse while shown and
        // closes on a choice or a click outside.
        class QV_WINUI_API WinApiContextMenu : public WinApiNativeControl<ContextMenu>
        {
        public:
            using CloseCallback = std::function<void(bool chosen)>;
            using MouseMoveCallback = std::function<void(const MouseMoveEventData&)>;

            explicit WinApiContextMenu(MainSystem* system) : WinApiNativeControl<ContextMenu>(system) {}
            ~WinApiContextMenu() override;
            void setFont(Font* font) override;
            void setVisibility(bool visible) override;
            void load() override;
            void unload() override;
            Item* getItem(uint32_t index) override;
            // Null entries count as well, so this is the number of rows rather than of choosable
            // items.
            uint32_t getItemCount() override { return uint32_t(_items.size()); }
            Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) override;
            void addSeparator() override;
            void clearItems() override;
            void popup() override;
            void computeAutomaticSize() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // Told when the menu closes by a click; true when an item was chosen.
            void setCloseCallback(CloseCallback callback) { _closeCallback = std::move(callback); }
            // Mouse moves outside the menu while it holds the capture, in its client coordinates.
            void setMouseMoveCallback(MouseMoveCallback callback) { _mouseMoveCallback = std::move(callback); }
            Item* getHoveredItem() const { return _hoveredItem; }
            float getLineHeight() const { return _lineHeight; }
            LRESULT paint(HDC dc);

        private:
            void measure();
            // Height in pixels: with a line height of 16 an item takes 28, while a null entry, a
            // separator, takes 13 whatever the font.
            float rowHeight(const WinApiContextMenuItem* item) const { return item != nullptr ? _lineHeight + 12.f : 13.f; }
            bool inside(const qvMaths::Point& point) const;
            WinApiContextMenuItem* itemAt(float y) const;
            void hide();
            void onMouseMove(const qvMaths::Point& point);
            void onClick(const ClickEventData& click);

            std::vector<WinApiContextMenuItem*> _items;
            // At 0, before any measuring, rowHeight gives an item just its 12 of padding.
            float _lineHeight = 0.f;
            WinApiContextMenuItem* _hoveredItem = nullptr;
            CloseCallback _closeCallback;
            MouseMoveCallback _mouseMoveCallback;
            bool _hovered = false;
            bool _pressed = false;
        };
    }
}
