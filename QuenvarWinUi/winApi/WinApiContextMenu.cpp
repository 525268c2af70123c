/*
 * Draws and runs a context menu in a window of its own, which never takes the activation. popup
 * creates the window if needed, sizes and places it, shows it and captures the mouse, so that
 * moves and clicks outside also arrive at handleMessage. From there onMouseMove and onClick find
 * the row under the pointer, update the hover and press state that paint reads, and finally run
 * the chosen item's action and report the closing. Items are kept in one list in which a null
 * entry is a separator, so code that walks the list must expect nulls.
 */
#include <QuenvarWinUi/winApi/WinApiContextMenu.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

#include <algorithm>
#include <cmath>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            constexpr const char* CLASS_NAME = "QV_CONTEXT_MENU";
        }

        WinApiContextMenu::~WinApiContextMenu()
        {
            // The window goes before the items, because painting and mouse handling read the item
            // list.
            unload();
            clearItems();
            _closeCallback = nullptr;
            _mouseMoveCallback = nullptr;
        }

        void WinApiContextMenu::measure()
        {
            // The eight sample characters include tall letters and descenders, so the height suits
            // mixed text and does not depend on the labels.
            _lineHeight = float(drawing::measureText(drawing::fontOf(this), "AGgjICT)", 8).cy);
        }

        void WinApiContextMenu::setFont(Font* font)
        {
            storeFont(font);
            // Before loading, the font is just stored; load measures with it later.
            if (!_loaded)
                return;
            measure();
            invalidate();
        }

        void WinApiContextMenu::setVisibility(bool visible)
        {
            if (!_loaded)
                load();
            // SW_SHOWNA shows the menu without activating it. The handle is still null if load
            // could not create the window.
            if (_hwnd != nullptr)
                ShowWindow(_hwnd, visible ? SW_SHOWNA : SW_HIDE);
        }

        void WinApiContextMenu::load()
        {
            if (_loaded)
                return;
            registerWindowClass(CLASS_NAME, WinApiWindowingSystem::instanceOf(this));
            // The extended styles keep the menu from being activated by a click and off the task
            // bar. With a parent component it is a child window, otherwise a free pop-up.
            if (!createWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, CLASS_NAME, CLASS_NAME,
                                _parentComponent != nullptr ? WS_CHILD : WS_POPUP, parentWindow()))
                return;
            measure();
        }

        void WinApiContextMenu::unload()
        {
            // Gives the mouse back just when this window holds it, so another window's capture is
            // left alone.
            if (_loaded && _hwnd != nullptr && IsWindowVisible(_hwnd) && GetCapture() == _hwnd)
                ReleaseCapture();
            unregisterWindowClass(CLASS_NAME, WinApiWindowingSystem::instanceOf(this));
            destroyWindow();
        }

        // Null means either a separator or an index past the end; separators count as entries.
        ContextMenu::Item* WinApiContextMenu::getItem(uint32_t index)
        {
            return index < _items.size() ? _items[index] : nullptr;
        }

        ContextMenu::Item* WinApiContextMenu::addItem(const qvMemory::StringView& label, std::function<void()> callback)
        {
            // The menu owns the item; the returned pointer is valid until clearItems or the
            // destructor deletes it.
            _items.push_back(new WinApiContextMenuItem(label, std::move(callback)));
            invalidate();
            return _items.back();
        }

        void WinApiContextMenu::addSeparator()
        {
            _items.push_back(nullptr);
            invalidate();
        }

        void WinApiContextMenu::clearItems()
        {
            // Separators are null entries, for which delete does nothing.
            for (WinApiContextMenuItem* item : _items)
                delete item;
            _items.clear();
            // Would otherwise point to a deleted item, which paint and onClick use.
            _hoveredItem = nullptr;
            invalidate();
        }

        void WinApiContextMenu::computeAutomaticSize()
        {
            float height = 0.f;
            int width = 0;
            HFONT font = drawing::fontOf(this);
            for (WinApiContextMenuItem* item : _items)
            {
                height += rowHeight(item);
                if (item != nullptr)
                    width = std::max<int>(width, drawing::measureText(font, item->getLabel()).cx);
            }
            setHeight(height);
            // Labels start 32 pixels from the left, and 64 leaves as much on the right: a widest
            // label of 120 gives a width of 184. With no items the width is 64 and the height 0.
            setWidth(float(width + 64));
        }

        void WinApiContextMenu::popup()
        {
            // Loading comes first because it measures the line height that the rows are built
            // from.
            if (!_loaded)
                load();
            if (_automaticSizing)
                computeAutomaticSize();
            // Works on a copy taken after the automatic sizing. On a screen 1920 wide, a menu 200
            // wide at x 1800 would end at 2000, so it moves to 1600.
            qvMaths::Rectangle area = _area;
            // Near the screen's edges the menu opens to the left of or above its point.
            if (GetSystemMetrics(SM_CXSCREEN) < int(area.x + area.width))
                area.x -= area.width;
            if (GetSystemMetrics(SM_CYSCREEN) < int(area.y + area.height))
                area.y -= area.height;
            setAreaInParent(area);
            if (!_loaded)
                load();
            ShowWindow(_hwnd, SW_SHOWNA);
            // Capture brings in mouse messages from outside the window, which onClick needs to
            // close the menu on an outside click.
            SetCapture(_hwnd);
        }

        bool WinApiContextMenu::inside(const qvMaths::Point& point) const
        {
            // The right and bottom edges are outside: with a width of 200, x 199 is inside and x
            // 200 is not.
            return point.x >= 0.f && point.y >= 0.f && point.x < _area.width && point.y < _area.height;
        }

        WinApiContextMenuItem* WinApiContextMenu::itemAt(float y) const
        {
            float start = 0.f;
            for (WinApiContextMenuItem* item : _items)
            {
                const float height = rowHeight(item);
                // A boundary belongs to the lower row: with rows 20 high, y 20 is in the second.
                // Separators and the space below the last row both give null.
                if (y >= start && y < start + height)
                    return item;
                start += height;
            }
            return nullptr;
        }

        // Hides the window and nothing more: releasing the capture and telling the owner are done
        // by onClick.
        void WinApiContextMenu::hide()
        {
            if (!_loaded)
                load();
            if (_hwnd != nullptr)
                ShowWindow(_hwnd, SW_HIDE);
        }

        void WinApiContextMenu::onMouseMove(const qvMaths::Point& point)
        {
            if (inside(point))
            {
                // Over a separator the candidate is null, which removes the highlight while the
                // menu still counts as hovered.
                WinApiContextMenuItem* candidate = itemAt(point.y);
                if (candidate != _hoveredItem)
                {
                    _hovered = true;
                    _hoveredItem = candidate;
                    invalidate();
                }
                return;
            }
            if (_hovered)
            {
                _hovered = false;
                _hoveredItem = nullptr;
                invalidate();
            }
            // Reports each move outside the menu, in its client coordinates, so the values can be
            // negative.
            if (_mouseMoveCallback)
            {
                MouseMoveEventData event;
                event.position = point;
                _mouseMoveCallback(event);
            }
        }

        // Handles presses and releases of both buttons alike. A release inside chooses the item
        // under it; outside, a click closes the menu unless a press from inside is still pending.
        void WinApiContextMenu::onClick(const ClickEventData& click)
        {
            if (inside(click.position))
            {
                // The item under the button, whatever moves came before: a press or release whose move has not
                // arrived yet (or never comes, as when the pointer was placed there) still chooses it.
                if (WinApiContextMenuItem* under = itemAt(click.position.y); under != _hoveredItem)
                {
                    _hovered = true;
                    _hoveredItem = under;
                    invalidate();
                }
                if (click.pressed)
                {
                    _pressed = true;
                    invalidate();
                    return;
                }
                _pressed = false;
                // A release on a separator finds null here, so the menu stays open and keeps the
                // capture.
                if (WinApiContextMenuItem* chosen = _hoveredItem)
                {
                    // Released before the action runs, so the action can take the mouse itself,
                    // for example for another menu.
                    ReleaseCapture();
                    // The item's action comes first, then the owner learns that the menu closed.
                    if (std::function<void()> action = chosen->getCallback())
                        action();
                    if (CloseCallback closed = _closeCallback)
                        closed(true);
                    hide();
                    _hoveredItem = nullptr;
                    _hovered = false;
                }
                return;
            }
            // The press began inside and the pointer was dragged out: the choice is dropped and
            // the menu stays open.
            if (_pressed)
            {
                _pressed = false;
                return;
            }
            ReleaseCapture();
            // False tells the owner that nothing was chosen; the path with a chosen item passes
            // true.
            if (CloseCallback closed = _closeCallback)
                closed(false);
            hide();
        }

        LRESULT WinApiContextMenu::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
            case WM_PRINT:
            case WM_PRINTCLIENT:
                // The print messages carry the target DC in wParam, whereas WM_PAINT does not use
                // that parameter.
                return paint(HDC(wParam));
            case WM_CLOSE:
                // Destroys the window but keeps the items, so a later popup can load it again.
                unload();
                return 0;
            case WM_ERASEBKGND:
                // Claims the background as erased, since paint fills the whole client area; a
                // separate erase would flicker.
                return 1;
            case WM_MOUSEACTIVATE:
                // The click is still delivered, but the activation stays with the window that had
                // it.
                return MA_NOACTIVATE;
            case WM_MOUSEMOVE:
                onMouseMove(messagePoint(lParam));
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 0;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiContextMenu::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const Color base = drawing::menuShade(colors.background, 0.95f);
            drawing::fillWithDcBrush(paintDc, client, drawing::toColorRef(base));
            float start = 0.f;
            if (_hoveredItem != nullptr)
            {
                // Items do not store their position, so the highlighted row is found by adding up
                // the heights of the rows before it.
                for (WinApiContextMenuItem* item : _items)
                {
                    if (item == _hoveredItem)
                    {
                        const Color fill = base.mix(colors.highlight, _pressed ? 1.f : 0.04f);
                        drawing::fillWithDcBrush(paintDc,
                                                 {0, int(start), client.right, int(start + _lineHeight + 6.f) + 6},
                                                 drawing::toColorRef(fill));
                        break;
                    }
                    start += rowHeight(item);
                }
            }
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
            Color separator = drawing::menuShade(colors.background, 0.91f);
            if (_hovered)
                separator = Color(separator.getR() * 0.96f + colors.highlight.getR() * 0.04f,
                                  separator.getG() * 0.96f + colors.highlight.getG() * 0.04f,
                                  separator.getB() * 0.96f + colors.highlight.getB() * 0.04f, separator.getA());
            // Separators get thicker, and in the lines above take 4 percent of the highlight
            // colour, while the pointer is in the menu.
            const int thickness = _hovered ? 2 : 1;
            start = 0.f;
            for (WinApiContextMenuItem* item : _items)
            {
                const int top = int(start) + 6;
                if (item != nullptr)
                {
                    // With a line height of 16, the first label's box runs from y 6 to 28, ending
                    // where the row's highlight ends.
                    RECT text = {32, top, client.right, int(start + _lineHeight + 6.f) + 6};
                    const qvMemory::StringView label = item->getLabel();
                    // The length is passed along, so the label need not be terminated.
                    DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
                }
                else
                    drawing::fillWithDcBrush(paintDc, {32, top, client.right, top + thickness},
                                             drawing::toColorRef(separator));
                start += rowHeight(item);
            }
            return 0;
        }
    }
}
