/*
 * Draws a row of tabs with a panel below it in one native window and shows the active tab's own
 * window inside that panel. Mouse messages pass through handleMessage to onHover and onClick,
 * which find the tab with getTabFromPoint, remember it as hovered or pressed and mark the strip
 * for repainting; a finished click ends in setActiveTab. Painting and hit testing walk the tabs
 * with the same widths and gaps, so a change to one must be made in the other. Both rely on label
 * widths and a text height measured beforehand, which have to be refreshed when the font changes.
 */
#include <QuenvarWinUi/winApi/WinApiTabWindow.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

namespace qvWinUi
{
    namespace winApi
    {
        // Tab ----------------------------------------------------------------------------------------------

        WinApiTabWindow::WinApiTab::~WinApiTab()
        {
            // The tab owns the window that createTab attached to it, so other code must not delete
            // that window separately.
            delete _associatedWin;
            _associatedWin = nullptr;
        }

        void WinApiTabWindow::WinApiTab::measureLabel()
        {
            // An empty label counts as 0 pixels wide without being measured; its tab is still 4
            // pixels wide, because painting and hit testing add that padding.
            _labelWidth = _label.getSize() > 0 ? drawing::measureText(drawing::fontOf(_parentWindow), _label).cx : 0;
        }

        void WinApiTabWindow::WinApiTab::setLabel(const qvMemory::StringView& label, bool redraw)
        {
            // The label is stored before it is measured, since measureLabel reads _label. The
            // width is refreshed even without a redraw, so the next paint and hit test agree with
            // the new text.
            _label = label;
            measureLabel();
            if (redraw && _window != nullptr)
                static_cast<WinApiTabWindow*>(_parentWindow)->invalidateStrip();
        }

        // Tab window ---------------------------------------------------------------------------------------

        WinApiTabWindow::~WinApiTabWindow() { unload(); }

        // Gives null both for a null tab and for a tab whose associated window is missing or of
        // another type, so callers need only one check.
        WinApiWindow* WinApiTabWindow::windowOf(Tab* tab)
        {
            return tab != nullptr ? dynamic_cast<WinApiWindow*>(tab->getAssociatedWin()) : nullptr;
        }

        void WinApiTabWindow::measureStrip()
        {
            // Before loading, the height keeps its earlier value, 0 at first. The sample mixes
            // tall letters with a descender, so the height does not depend on the labels in use.
            if (_loaded)
                _stripTextHeight = drawing::measureText(drawing::fontOf(this), "AGgjICT", 7).cy;
        }

        void WinApiTabWindow::invalidateStrip()
        {
            if (_hwnd == nullptr)
                return;
            // The strip ends 4 pixels below the text height, where the panel begins, so a hover
            // change leaves the panel alone. RDW_INVALIDATE only marks the area; the drawing
            // follows with a later WM_PAINT.
            const RECT strip = {0, 0, int(_area.width), _stripTextHeight + 4};
            RedrawWindow(_hwnd, &strip, nullptr, RDW_INVALIDATE);
        }

        void WinApiTabWindow::setTheme(Theme* theme)
        {
            _theme = theme;
            if (_loaded)
                if (ComponentUtils* utils = _utils(); utils != nullptr && utils->isVisible(this))
                    updateWindow();
            // The tab windows are not in the children list, so the theme has to be handed to each
            // of them here.
            for (Tab* tab : _tabs)
                if (Window* window = tab->getAssociatedWin())
                    window->setTheme(theme);
        }

        void WinApiTabWindow::setFont(Font* font)
        {
            // The font must be stored first, because the strip height and the label widths are
            // both measured with the font found through this window.
            storeFont(font);
            measureStrip();
            for (Tab* tab : _tabs)
                static_cast<WinApiTab*>(tab)->measureLabel();
            invalidate();
        }

        void WinApiTabWindow::updateWindow()
        {
            if (_loaded)
                RedrawWindow(_hwnd, nullptr, nullptr, RDW_INVALIDATE);
        }

        void WinApiTabWindow::fitWindowToTabArea(Window* window)
        {
            if (window == nullptr)
                return;
            // With a text height of 16 and an area of 400 by 300, top is 24 and the window gets x
            // 2, y 24, width 396 and height 274, which leaves a 2 pixel margin at the sides and
            // the bottom.
            const float top = float(_stripTextHeight + 8);
            window->setAreaInParent(qvMaths::Rectangle(2.f, top, _area.width - 4.f, _area.height - top - 2.f));
        }

        // Builds a tab together with its window, which starts hidden so that a new tab does not
        // cover the active one. The tab receives the native handle only if this window is loaded;
        // otherwise load passes it on later.
        TabWindow::Tab* WinApiTabWindow::createTab()
        {
            auto* tab = new WinApiTab(this);
            auto* window = new WinApiWindow(_parentSystem);
            window->setVisibleOnLoad(false);
            tab->setAssociatedWin(window);
            if (_loaded)
                tab->setWindow(_hwnd);
            return tab;
        }

        TabWindow::Tab* WinApiTabWindow::addTab(const qvMemory::StringView& label)
        {
            // The rest of this method uses windowOf(tab) without a null check, so it depends on
            // the base class returning a tab that has a WinApiWindow, as createTab makes them.
            Tab* tab = TabWindow::addTab(label);
            WinApiWindow* window = windowOf(tab);
            window->setParentComponent(this, false);
            window->setHostDepth(getZDepth());
            window->setTheme(_theme);
            if (window->isInitialized() && window->getVisibility())
                window->updateWindow();
            window->setComponentName(getComponentName() + "_TAB");
            // Only the first tab's window shows itself on loading, which matches the choice of the
            // first tab as the active one below.
            window->setVisibleOnLoad(_tabs.size() == 1);
            // The tab windows keep this window as parent but stay out of its children: descriptions and the
            // children's loading leave them alone, the tab window handles them itself.
            if (getChildCount() > 0 && _children[getChildCount() - 1] == window)
                _children.erase(getChildCount() - 1, 1);
            if (_tabs.size() == 1)
                _activeTab = tab;
            if (_loaded)
            {
                // The area is set before loading. When this window is not loaded yet, load does
                // both steps for every tab that has a window.
                fitWindowToTabArea(window);
                window->load();
            }
            invalidateStrip();
            return tab;
        }

        // Adds up the tab widths from the left until one contains the point. Labels 30 and 50
        // pixels wide give tabs from 0 to 34 and from 36 to 90. The comparisons are strict, so a
        // point on an edge or in the 2 pixel gap belongs to no tab and the result is null.
        TabWindow::Tab* WinApiTabWindow::getTabFromPoint(const qvMaths::Point& point)
        {
            const float stripBottom = float(_stripTextHeight + 4);
            if (!qvMaths::Rectangle(0.f, 0.f, _area.width, stripBottom).pointInside(point))
                return nullptr;
            float left = 0.f;
            for (Tab* tab : _tabs)
            {
                const float right = left + float(static_cast<WinApiTab*>(tab)->getLabelWidth() + 4);
                if (point.x > left && point.x < right)
                    return tab;
                left = right + 2.f;
            }
            return nullptr;
        }

        void WinApiTabWindow::reorderTab(Tab* tab, uint32_t index)
        {
            TabWindow::reorderTab(tab, index);
            invalidate();
        }

        void WinApiTabWindow::eraseTab(Tab* tab)
        {
            // Both pointers are cleared before the base class removes the tab, so that a later
            // paint or mouse release cannot use a tab that is gone.
            if (tab != nullptr && tab == _hoveredTab)
                _hoveredTab = nullptr;
            if (tab != nullptr && tab == _pressedTab)
            {
                _pressedTab = nullptr;
                _tabPressed = false;
            }
            TabWindow::eraseTab(tab);
            invalidate();
        }

        void WinApiTabWindow::setActiveTab(Tab* tab)
        {
            // Without a native window the choice is only recorded; load then makes the window of
            // _activeTab the visible one.
            if (!_loaded)
            {
                _activeTab = tab;
                return;
            }
            WinApiWindow* previous = windowOf(_activeTab);
            // Visibility is switched here only when there is no layout. The old window is hidden
            // before _activeTab changes, because afterwards it could no longer be found through
            // that member.
            if (_layout == nullptr && previous != nullptr && previous->isInitialized())
                previous->setVisibility(false);
            _activeTab = tab;
            if (WinApiWindow* next = windowOf(tab))
            {
                // WM_SIZE refits the active tab's window only, so a window that was hidden during
                // a resize gets its current area here, before it is shown.
                fitWindowToTabArea(next);
                if (_layout == nullptr)
                    next->setVisibility(true);
            }
            invalidateStrip();
        }

        void WinApiTabWindow::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("TabWindow", WS_CHILD | WS_VISIBLE))
                return;
            sendLabelAndEnabled();
            showAsOnLoad();
            // measureStrip does nothing until _loaded is set, so it follows the creation of the
            // window. It also has to precede the loop, where fitWindowToTabArea uses the height.
            measureStrip();
            for (Tab* tab : _tabs)
            {
                auto* native = static_cast<WinApiTab*>(tab);
                native->setWindow(_hwnd);
                native->measureLabel();
                WinApiWindow* window = windowOf(tab);
                if (window == nullptr)
                    continue;
                window->setParentComponent(this, false);
                // The tab window is taken out of the children again, as in addTab, in case setting
                // the parent has appended it.
                if (getChildCount() > 0 && _children[getChildCount() - 1] == window)
                    _children.erase(getChildCount() - 1, 1);
                window->setVisibleOnLoad(tab == _activeTab);
                fitWindowToTabArea(window);
                window->load();
                // Nothing else loads the contents of a tab window, so its children are loaded
                // here, after the window that contains them.
                for (unsigned int i = 0; i < window->getChildCount(); ++i)
                    window->getChild(i)->loadWithChildren();
            }
        }

        // Undoes load from the inside out: the contents of each tab window, the tab window, then
        // this window. The tab objects stay in the list, so a later load can build the native
        // windows again.
        void WinApiTabWindow::unload()
        {
            for (Tab* tab : _tabs)
            {
                WinApiWindow* window = windowOf(tab);
                if (window == nullptr)
                    continue;
                for (unsigned int i = 0; i < window->getChildCount(); ++i)
                    window->getChild(i)->unloadWithChildren();
                window->unload();
                // With the handle cleared, setLabel no longer asks for a redraw of a window that
                // is about to disappear.
                static_cast<WinApiTab*>(tab)->setWindow(nullptr);
            }
            destroyWindow();
        }

        void WinApiTabWindow::onHover(const qvMaths::Point& point)
        {
            if (!qvMaths::Rectangle(0.f, 0.f, _area.width, float(_stripTextHeight + 2)).pointInside(point))
                return;
            Tab* tab = getTabFromPoint(point);
            // While the pointer is inside, a repaint is needed only when it moves to another tab
            // or into a gap, where tab is null.
            if (_mouseInside)
            {
                if (tab != _hoveredTab)
                {
                    _hoveredTab = tab;
                    invalidateStrip();
                }
                return;
            }
            if (tab == nullptr)
                return;
            _hoveredTab = tab;
            enterHover(_hwnd, _mouseInside);
            // Entering over the active tab changes nothing on screen, since paint prefers the
            // active colours to the hovered ones.
            if (tab != _activeTab)
                invalidateStrip();
        }

        // A press remembers the tab and the release acts on it, so the switch goes to the tab that
        // was pressed, wherever in the window the button comes up. Left and right buttons are
        // treated alike.
        void WinApiTabWindow::onClick(const ClickEventData& click)
        {
            if (click.pressed)
            {
                if (Tab* tab = getTabFromPoint(click.position))
                {
                    _tabPressed = true;
                    _pressedTab = tab;
                    invalidateStrip();
                }
                return;
            }
            if (!_tabPressed)
                return;
            // The press is cleared before the callback runs, so a message handled during the
            // callback does not find a half finished click.
            Tab* tab = _pressedTab;
            _tabPressed = false;
            _pressedTab = nullptr;
            if (tab == nullptr || tab == _activeTab)
                return;
            if (_tabSwitchCallback)
            {
                // A copy: the callback may replace itself.
                TabSwitchCallback callback = _tabSwitchCallback;
                // The callback is called twice: with true before the switch, where returning false
                // prevents it, and with false once the new tab is active, where the result is
                // ignored.
                if (callback(this, tab, true))
                {
                    setActiveTab(tab);
                    callback(this, tab, false);
                }
            }
            else
                setActiveTab(tab);
        }

        LRESULT WinApiTabWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                // Only the active tab's window follows the new size at once; setActiveTab fits the
                // others when they are chosen.
                if (WinApiWindow* active = windowOf(_activeTab))
                    fitWindowToTabArea(active);
                return -1;
            // WM_PRINT carries a device context in wParam, while for WM_PAINT wParam is not used,
            // so paint has to cope with a null one.
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_CLOSE:
                unload();
                return 0;
            case WM_ERASEBKGND:
                return eraseClient(HDC(wParam), drawing::backgroundShade(this));
            case WM_MOUSEMOVE:
                onHover(messagePoint(lParam));
                return -1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                onClick(buildClickEventData(message, wParam, lParam));
                return 1;
            case WM_MOUSELEAVE:
                // Leaving the window also drops a press, so a button released after the pointer
                // has been outside does not switch tabs.
                _mouseInside = _tabPressed = false;
                _hoveredTab = _pressedTab = nullptr;
                invalidateStrip();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        // Paints from back to front: the background, the tabs, the panel over their lower edge,
        // and last the highlight line that joins the active tab to the panel.
        LRESULT WinApiTabWindow::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            const ThemeColors colors = drawing::themeColorsOf(this);
            const COLORREF idle = drawing::backgroundAt(this, getZDepth());
            const COLORREF highlight = drawing::toColorRef(colors.highlight);
            const COLORREF pressed = drawing::toColorRef(colors.highlight.getAssociateColor(0.5f));
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(colors.text));
            int left = 0;
            for (Tab* tab : _tabs)
            {
                const int right = left + static_cast<WinApiTab*>(tab)->getLabelWidth() + 4;
                COLORREF brush = idle;
                COLORREF pen = idle;
                // The order sets the priority: active before pressed before hovered. A hovered tab
                // changes only its outline, while the other two states change the filling as well.
                if (tab == _activeTab)
                    brush = pen = highlight;
                else if (tab == _pressedTab)
                    brush = pen = pressed;
                else if (tab == _hoveredTab)
                    pen = pressed;
                // The tab reaches 2 pixels below the top of the panel, so its lower rounded
                // corners are covered later. With a text height of 16 the tab ends at 22 and the
                // panel starts at 20.
                drawing::roundRectWithDcObjects(paintDc, {left, 0, right, _stripTextHeight + 6}, brush, pen, 2);
                RECT text = {left + 2, 2, right, _stripTextHeight + 4};
                const qvMemory::StringView label = tab->getLabel();
                // The length is passed explicitly, so the label does not need a terminating zero.
                DrawTextA(paintDc, label.getData(), int(label.getSize()), &text, 0);
                left = right + 2;
                // Tabs further to the right would lie outside the client area, so the loop can
                // stop.
                if (left > client.right)
                    break;
            }
            drawing::roundRectWithDcObjects(paintDc, {0, _stripTextHeight + 4, client.right, client.bottom}, idle, idle, 2);
            drawing::fillWithDcBrush(paintDc, {0, _stripTextHeight + 4, client.right, _stripTextHeight + 6}, highlight);
            return 0;
        }
    }
}
