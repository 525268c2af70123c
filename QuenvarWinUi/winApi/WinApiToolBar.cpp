/*
 * Paints a row of labelled items in one native window and opens a popup menu under an item when it
 * is clicked. Each item owns a menu inside a slightly larger frame window whose background shows
 * as a border. The bar steers everything through two pointers, the hovered item and the item whose
 * menu is open: mouse handlers set the first, and openHoveredMenu brings the second into line with
 * it. Moves and closing reported by an open menu come back through callbacks, so the pointer can
 * slide along the bar from menu to menu.
 */
#include <QuenvarWinUi/winApi/WinApiToolBar.h>

#include <QuenvarWinUi/ThemeManager.h>
#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiContextMenu.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // load registers the window class under this name and unload unregisters it, so both
            // have to use the same one.
            constexpr const char* CLASS_NAME = "WinApiContextMenu";

            // Falls back to a default Color when there is no system, theme manager or active
            // theme, so items can be built without a theme.
            Color activeHighlight(MainSystem* system)
            {
                ThemeManager* themes = system != nullptr ? system->getThemeManager() : nullptr;
                Theme* active = themes != nullptr ? themes->getActiveTheme() : nullptr;
                return active != nullptr ? active->getColors().highlight : Color();
            }
        }

        // Item ---------------------------------------------------------------------------------------------

        WinApiToolBarItem::WinApiToolBarItem(const qvMemory::StringView& label, std::function<void()> callback,
                                             WinApiToolBar* toolBar)
        : _label(label), _callback(std::move(callback)), _toolBar(toolBar)
        {
            MainSystem* system = toolBar->getParentSystem();
            _frameWindow = new WinApiWindow(system);
            _frameWindow->setDecorated(false);
            _frameWindow->setAppWindow(false);
            _menu = new WinApiContextMenu(system);
            // The width is measured with the tool bar's font, so _toolBar must already be set; the
            // initialiser list takes care of that.
            measure();
            // The frame paints in the highlight colour around the menu.
            _frameTheme = new Theme();
            // The theme belongs to this item alone, so changing its background colour does not
            // affect other windows.
            _frameTheme->getColors().background = activeHighlight(system);
            _frameWindow->setTheme(_frameTheme);
            _menu->setParentComponent(_frameWindow, true);
            // The menu sits 1 pixel in from the frame's corner, and openHoveredMenu makes the
            // frame 2 pixels larger than the menu, which leaves a border 1 pixel wide on all
            // sides.
            _menu->setPositionInParent(qvMaths::Point(1.f, 1.f));
            _frameWindow->setVisibleOnLoad(false);
            // The frame is loaded before the menu, because the menu has the frame as its parent.
            _frameWindow->load();
            _menu->load();
            // Both callbacks keep a plain pointer to the tool bar, so an item must not outlive its
            // bar; the bar's destructor deletes the items through clearItems.
            _menu->setCloseCallback([toolBar](bool chosen) { toolBar->onMenuClosed(chosen); });
            _menu->setMouseMoveCallback([toolBar](const MouseMoveEventData& event) { toolBar->onMenuMouseMove(event); });
        }

        WinApiToolBarItem::~WinApiToolBarItem()
        {
            // The menu goes before the frame that is its parent, and the frame lets go of the
            // theme before the theme is deleted, so no step works with a freed object.
            delete _menu;
            _frameWindow->setTheme(nullptr);
            delete _frameTheme;
            // A frame window closes whatever its close callback says when it goes.
            delete _frameWindow;
            _callback = nullptr;
        }

        ContextMenu* WinApiToolBarItem::getContextMenu() { return _menu; }

        void WinApiToolBarItem::measure()
        {
            // The 12 pixels are 6 on each side of the text, matching the 6 pixel indent in paint:
            // a label 40 pixels wide makes an item of 52.
            _width = float(drawing::measureText(drawing::fontOf(_toolBar), _label).cx) + 12.f;
        }

        // Tool bar -----------------------------------------------------------------------------------------

        WinApiToolBar::~WinApiToolBar()
        {
            unload();
            clearItems();
        }

        void WinApiToolBar::setFont(Font* font)
        {
            // Stored first, because the line height and the item widths are measured with it. The
            // line height waits for load if there is no window yet.
            storeFont(font);
            if (_loaded)
                _lineHeight = float(drawing::measureText(drawing::fontOf(this), "AGgjICT", 7).cy);
            for (WinApiToolBarItem* item : _items)
                item->measure();
            invalidate();
        }

        void WinApiToolBar::load()
        {
            if (_loaded)
                return;
            registerWindowClass(CLASS_NAME, WinApiWindowingSystem::instanceOf(this));
            HWND parent = parentWindow();
            // With a parent the bar becomes a child window; without one it is a popup with its own
            // taskbar button, which is what WS_EX_APPWINDOW asks for.
            if (!createWindowEx(parent != nullptr ? 0 : WS_EX_APPWINDOW, CLASS_NAME, CLASS_NAME,
                                parent != nullptr ? WS_CHILD : POPUP_STYLE, parent))
                return;
            _lineHeight = float(drawing::measureText(drawing::fontOf(this), "AGgjICT", 7).cy);
            if (_visibleOnLoad)
                ShowWindow(_hwnd, SW_SHOW);
        }

        void WinApiToolBar::unload()
        {
            // Only the bar's own window is taken down here. The items keep their frames and menus,
            // which belong to them and not to the loaded state of the bar.
            unregisterWindowClass(CLASS_NAME, WinApiWindowingSystem::instanceOf(this));
            destroyWindow();
        }

        ToolBar::Item* WinApiToolBar::getItem(uint32_t index) { return index < _items.size() ? _items[index] : nullptr; }

        ToolBar::Item* WinApiToolBar::addItem(const qvMemory::StringView& label, std::function<void()> callback)
        {
            // The bar owns the new item until clearItems deletes it, so the returned pointer is
            // valid only up to then.
            _items.push_back(new WinApiToolBarItem(label, std::move(callback), this));
            invalidate();
            return _items.back();
        }

        void WinApiToolBar::clearItems()
        {
            // Reset before the items are deleted, so that neither pointer refers to a freed item
            // if a message arrives in between.
            _hoveredItem = _openItem = nullptr;
            for (WinApiToolBarItem* item : _items)
                delete item;
            _items.clear();
            invalidate();
        }

        void WinApiToolBar::computeAutomaticSize()
        {
            // A line height of 16 gives a bar 28 pixels high, with the text starting 6 pixels from
            // the top. Items 52 and 70 pixels wide make it 122 wide.
            setHeight(_lineHeight + 12.f);
            float width = 0.f;
            for (WinApiToolBarItem* item : _items)
                width += item->getWidth();
            setWidth(width);
        }

        // Gives the x position of the first item. With a bar 400 wide and items adding up to 122,
        // it is 139 when centred, 278 for BOTTOM_RIGHT and 0 otherwise. If the items are wider
        // than the bar, the first two results are negative and the row starts outside the window.
        float WinApiToolBar::originOffset() const
        {
            float sum = 0.f;
            for (WinApiToolBarItem* item : _items)
                sum += item->getWidth();
            switch (_itemOrigin)
            {
            case ALIGNMENT::CENTER: return (_area.width - sum) * 0.5f;
            case ALIGNMENT::BOTTOM_RIGHT: return _area.width - sum;
            default: return 0.f;
            }
        }

        // An index past the end gives the right edge of the last item, since the loop stops at the
        // number of items.
        float WinApiToolBar::itemStart(size_t index) const
        {
            float x = originOffset();
            for (size_t i = 0; i < index && i < _items.size(); ++i)
                x += _items[i]->getWidth();
            return x;
        }

        WinApiToolBarItem* WinApiToolBar::itemAt(float x) const
        {
            float start = originOffset();
            for (WinApiToolBarItem* item : _items)
            {
                // The left edge belongs to the item and the right edge to the next one, so
                // adjoining items leave no gap: with widths 52 and 70 from 0, x 52 falls in the
                // second item.
                if (x >= start && x < start + item->getWidth())
                    return item;
                start += item->getWidth();
            }
            return nullptr;
        }

        // Closes the open menu, then opens that of the hovered item. If both are the same item it
        // only closes, so a second click on an item shuts its menu. With no hovered item, or one
        // whose menu is empty, the bar is left without an open menu.
        void WinApiToolBar::openHoveredMenu()
        {
            WinApiToolBarItem* closed = _openItem;
            if (closed != nullptr)
            {
                if (closed->getFrameWindow()->isInitialized())
                    ShowWindow(closed->getFrameWindow()->getWindowHandle(), SW_HIDE);
                closed->getMenu()->setVisibility(false);
                _openItem = nullptr;
            }
            if (_hoveredItem == nullptr || _hoveredItem == closed || _hoveredItem->getMenu()->getItemCount() == 0)
                return;
            // Menus open under their item counted from the left edge, whatever the item origin.
            qvMaths::Point position = getCoordAbsoluteFromRelative(qvMaths::Point(0.f, 0.f));
            for (WinApiToolBarItem* item : _items)
            {
                if (item == _hoveredItem)
                    break;
                position.x += item->getWidth();
            }
            // The menu starts at the lower edge of the bar.
            position.y += _area.height;
            _openItem = _hoveredItem;
            WinApiContextMenu* menu = _openItem->getMenu();
            // The menu has to know its size before the frame is sized around it.
            menu->computeAutomaticSize();
            WinApiWindow* frame = _openItem->getFrameWindow();
            // The highlight colour is fetched again at each opening, because the active theme may
            // have changed since the item was built. The cast writes to the frame theme that the
            // item's constructor created.
            if (frame->getTheme() != nullptr)
                const_cast<Theme*>(frame->getTheme())->getColors().background = activeHighlight(_parentSystem);
            if (frame->isInitialized() && frame->getVisibility())
                frame->updateWindow();
            frame->setSize(menu->getWidth() + 2.f, menu->getHeight() + 2.f);
            frame->setPositionInScreen(position);
            // The frame is shown before the menu pops up, because the menu lies inside it.
            frame->setVisibility(true);
            menu->popup();
        }

        void WinApiToolBar::onMenuClosed(bool chosen)
        {
            if (chosen)
            {
                // With no hovered item, the call to openHoveredMenu below only closes the menu. If
                // nothing was chosen and another item is hovered, that same call opens the other
                // item's menu.
                _hoveredItem = nullptr;
                _hovered = _pressed = false;
            }
            else if (_hoveredItem == nullptr)
                _hovered = _pressed = false;
            openHoveredMenu();
            invalidate();
        }

        void WinApiToolBar::onMenuMouseMove(const MouseMoveEventData& event)
        {
            if (_openItem == nullptr)
                return;
            // The event position is relative to the menu, so it is converted to screen coordinates
            // and then to the bar's before items are looked up.
            const qvMaths::Point screen = _openItem->getMenu()->getCoordAbsoluteFromRelative(event.position);
            const qvMaths::Point point = getCoordRelativeFromAbsolute(screen);
            if (!insideOwnArea(point))
            {
                // Outside the bar the open menu stays as it is; clearing the hovered item only
                // makes sure that closing it does not open another.
                _hoveredItem = nullptr;
                return;
            }
            WinApiToolBarItem* item = itemAt(point.x);
            if (item == _hoveredItem)
                return;
            _hoveredItem = item;
            if (item != nullptr)
            {
                // Sliding onto another item swaps the menus at once, without a click. Coming back
                // to the item whose menu is already open must not call openHoveredMenu, which
                // would close it.
                if (item != _openItem)
                    openHoveredMenu();
                invalidate();
            }
        }

        void WinApiToolBar::onMouseMove(const qvMaths::Point& point)
        {
            WinApiToolBarItem* item = itemAt(point.x);
            // _hovered is false for the first move after the pointer enters, so that move goes on
            // to enterHover even over an empty part of the bar, where both items are null.
            if (_hovered && item == _hoveredItem)
                return;
            enterHover(_hwnd, _hovered);
            _hoveredItem = item;
            invalidate();
        }

        void WinApiToolBar::onClick(const ClickEventData& click)
        {
            // As the menus do: the item under the button counts, not the last one a move reached.
            if (insideOwnArea(click.position))
                _hoveredItem = itemAt(click.position.x);
            if (click.pressed)
            {
                // A press only changes the look of the item; the menu and the action wait for the
                // release.
                _pressed = true;
                if (_hoveredItem != nullptr)
                    invalidate();
                return;
            }
            // Kept in a local, because onMenuClosed can reset _hoveredItem while the menu is being
            // handled.
            WinApiToolBarItem* item = _hoveredItem;
            if (item == nullptr)
            {
                _pressed = false;
                return;
            }
            openHoveredMenu();
            // No menu is open if the item has none to show or if this click closed it. Otherwise
            // _pressed stays set, and the item keeps its pressed colour while its menu is open.
            if (_openItem == nullptr)
            {
                _pressed = false;
                invalidate();
            }
            // The action is held by value and called last, so it may clear the items, including
            // this one. An empty callback is skipped, and the action runs whether or not a menu
            // was opened.
            if (std::function<void()> action = item->getCallback())
                action();
        }

        LRESULT WinApiToolBar::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
            case WM_PRINTCLIENT:
                return paint(HDC(wParam));
            case WM_CLOSE:
                unload();
                return 0;
            case WM_MOUSEMOVE:
                onMouseMove(messagePoint(lParam));
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 0;
            case WM_MOUSELEAVE:
                // While a menu is open the pointer normally leaves the bar for that menu, so the
                // item keeps its highlight; onMenuClosed tidies up afterwards.
                if (_openItem == nullptr)
                {
                    _hovered = _pressed = false;
                    _hoveredItem = nullptr;
                    invalidate();
                }
                return 1;
            // Reports the background as erased, because paint fills the whole client area itself;
            // erasing first would only add flicker.
            case WM_ERASEBKGND:
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiToolBar::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const Color base = drawing::menuShade(colors.background, 0.95f);
            drawing::fillWithDcBrush(paintDc, client, drawing::toColorRef(base));
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
            // Starts and advances exactly as itemAt does, so the highlighted area is the one that
            // reacts to the mouse.
            float x = originOffset();
            for (WinApiToolBarItem* item : _items)
            {
                // Only the hovered item gets its own background, mixed with a factor of 1 when
                // pressed and 0.12 when merely hovered.
                if (item == _hoveredItem)
                    drawing::fillWithDcBrush(paintDc, {int(x), client.top, int(x + item->getWidth()), client.bottom},
                                             drawing::toColorRef(base.mix(colors.highlight, _pressed ? 1.f : 0.12f)));
                const qvMemory::StringView label = item->getLabel();
                // For an item at x 52 with a width of 70 and a line height of 16, the text area
                // runs from 58 to 134 and from 6 to 28. It is wider than the measured label, so
                // DrawTextA does not clip the text at the right.
                RECT text = {int(x) + 6, 6, int(x) + int(item->getWidth()) + 12, int(_lineHeight) + 12};
                DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
                x += item->getWidth();
            }
            return 0;
        }
    }
}
