/*
 * Shows modal popups, either a yes/no question or a caller's own component, inside a borderless
 * outer window whose one-pixel rim forms the edge. Both overloads add target point, anchor shift
 * and extra offset to get a corner, build and load the window tree parent first, then block in
 * runPopupLoop until a callback clears a local flag, a button press lands outside, or the message
 * wait ends. Teardown goes from children to parent while the theme is still alive. A static object
 * hands both entry points to Notificator.
 */
#include <QuenvarWinUi/winApi/WinApiNotificator.h>

#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/PopupPlacement.h>
#include <QuenvarWinUi/ThemeManager.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiButton.h>
#include <QuenvarWinUi/winApi/WinApiCheckBox.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiGroupBox.h>
#include <QuenvarWinUi/winApi/WinApiFont.h>
#include <QuenvarWinUi/winApi/WinApiStatic.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <memory>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // Counts single and double presses of the three buttons. Releases are left out, so
            // letting go of the click that opened the popup does not dismiss it.
            bool isButtonPress(UINT message)
            {
                switch (message)
                {
                case WM_LBUTTONDOWN:
                case WM_LBUTTONDBLCLK:
                case WM_RBUTTONDOWN:
                case WM_RBUTTONDBLCLK:
                case WM_MBUTTONDOWN:
                case WM_MBUTTONDBLCLK:
                    return true;
                default:
                    return false;
                }
            }

            // The popup's edge in the default theme's highlight, everything else opaque black.
            std::unique_ptr<Theme> popupTheme()
            {
                auto theme = std::make_unique<Theme>();
                ThemeColors& colors = theme->getColors();
                const Color black(0.f, 0.f, 0.f, 1.f);
                colors.highlight = colors.accentDark = colors.accentLight = colors.text = black;
                ThemeManager* themes = ThemeManager::getInstanceIfExisting();
                Theme* active = themes != nullptr ? themes->getActiveTheme() : nullptr;
                colors.background = active != nullptr ? active->getColors().highlight : black;
                return theme;
            }

            // Creates and loads the outer window, which the caller must delete. The theme is
            // passed as a bare pointer, so both callers hold it in a unique_ptr that outlives the
            // window.
            WinApiWindow* popupWindow(MainSystem* system, Theme* theme, const qvMaths::Point& position, float width,
                                      float height)
            {
                // Whole on the screen, clear of the task bars: a question cut at the edge cannot be answered.
                const qvMaths::Rectangle placed =
                    PopupPlacement::keepInside(qvMaths::Rectangle(position.x, position.y, width, height), primaryWorkArea());
                auto* window = new WinApiWindow(system);
                window->setTheme(theme);
                window->setDecorated(false);
                window->setAppWindow(false);
                window->setVisibleOnLoad(true);
                window->setAreaInScreen(placed);
                window->load();
                return window;
            }

            // Makes the popup an owned window of the target, which keeps it above that window in
            // the z-order. A relativeTo that is null or not a WinApiWindow fails the cast, and the
            // popup stays unowned.
            void ownBy(WinApiWindow* popup, Component* relativeTo)
            {
                if (auto* owner = dynamic_cast<WinApiWindow*>(relativeTo))
                    if (popup->getWindowHandle() != nullptr)
                        SetWindowLongPtrA(popup->getWindowHandle(), GWLP_HWNDPARENT, LONG_PTR(owner->getWindowHandle()));
            }

            void logNotificator(const std::string& message)
            {
                if (LogManager* log = LogManager::getInstanceIfExisting())
                    log->log(message.c_str(), "Notificator");
            }

            // Closes through the close request; the window goes whatever the answer when it is deleted.
            template <class T>
            void destroy(T* component)
            {
                component->unload();
                delete component;
            }
        }

        // Picks the point the popup is pinned to: a corner or edge midpoint of the target's screen
        // area, or of the whole primary screen when relativeTo is null. For a target at (100, 50)
        // sized 200 by 80, LEFT gives (100, 90) and BOTTOM gives (200, 130).
        qvMaths::Point WinApiNotificator::computeTargetPoint(const NotificationPositionDescriptor& position)
        {
            qvMaths::Rectangle target(0.f, 0.f, float(GetSystemMetrics(SM_CXSCREEN)), float(GetSystemMetrics(SM_CYSCREEN)));
            if (position.relativeTo != nullptr)
                target = position.relativeTo->getAreaInScreen();
            const float x = target.x;
            const float y = target.y;
            const float w = target.width;
            const float h = target.height;
            switch (position.targetAnchor)
            {
            case LEFT: return qvMaths::Point(x, y + h / 2.f);
            case RIGHT: return qvMaths::Point(x + w, y + h / 2.f);
            case TOP: return qvMaths::Point(x + w / 2.f, y);
            case BOTTOM: return qvMaths::Point(x + w / 2.f, y + h);
            case TOP_LEFT: return qvMaths::Point(x, y);
            case TOP_RIGHT: return qvMaths::Point(x + w, y);
            case BOTTOM_LEFT: return qvMaths::Point(x, y + h);
            case BOTTOM_RIGHT: return qvMaths::Point(x + w, y + h);
            default: return qvMaths::Point(0.f, 0.f);
            }
        }

        // Returns the shift from the pinned point to the popup's top-left corner, so that the
        // popup's own anchor lands on that point. A 200 by 60 popup with TOP shifts by (-100, 0):
        // pinned at (200, 130), its corner is (100, 130), which centres it below. With RIGHT it
        // shifts by (-200, -30).
        qvMaths::Point WinApiNotificator::computePopupOffset(RELATIVE_POSITION anchor, const qvMaths::Point& size)
        {
            const float w = size.x;
            const float h = size.y;
            switch (anchor)
            {
            case LEFT: return qvMaths::Point(0.f, -h / 2.f);
            case RIGHT: return qvMaths::Point(-w, -h / 2.f);
            case TOP: return qvMaths::Point(-w / 2.f, 0.f);
            case BOTTOM: return qvMaths::Point(-w / 2.f, -h);
            case TOP_LEFT: return qvMaths::Point(0.f, 0.f);
            case TOP_RIGHT: return qvMaths::Point(-w, 0.f);
            case BOTTOM_LEFT: return qvMaths::Point(0.f, -h);
            case BOTTOM_RIGHT: return qvMaths::Point(-w, -h);
            default: return qvMaths::Point(0.f, 0.f);
            }
        }

        // The flag is a reference to the caller's local and is read again after each dispatch,
        // because button and close callbacks clear it from within DispatchMessageA.
        void WinApiNotificator::runPopupLoop(HWND window, const bool& running)
        {
            while (running)
            {
                MSG message;
                const BOOL got = WinApiWindowingSystem::waitForMessage(message);
                if (got == 0 || got == -1)
                {
                    // The application is quitting (or the queue failed): hand the quit back to the outer loop.
                    if (got == 0)
                        PostQuitMessage(int(message.wParam));
                    return;
                }
                TranslateMessage(&message);
                const bool outside = message.hwnd != window && !IsChild(window, message.hwnd);
                // The press is checked before dispatch, so the click that dismisses the popup does
                // not also act on what lies beneath it. The flag stays true and no answer callback
                // is called.
                if (outside && isButtonPress(message.message))
                    return;
                DispatchMessageA(&message);
                // The application's run callback gets a turn after each dispatched message, so it
                // goes on working while the popup blocks its caller; its result is ignored here.
                MainSystem* system = MainSystem::getInstanceIfExisting();
                if (system != nullptr)
                    if (const std::function<bool()> callback = system->getRunCallback())
                        callback();
            }
        }

        // Sizes the popup from the measured text, builds the components and blocks until an answer
        // or a dismissal. The chosen callback runs inside the loop, while the popup is still on
        // the screen; a dismissal calls neither.
        void WinApiNotificator::popup(const NotificationPositionDescriptor& position, const PopupYesNoDescriptor& popup)
        {
            MainSystem* system = MainSystem::getInstance();
            const qvMaths::Point target = computeTargetPoint(position);
            HFONT font = nullptr;
            if (FontManager* fonts = system->getFontManager())
                if (auto* native = dynamic_cast<WinApiFont*>(fonts->getDefaultFont()))
                    font = native->getFontHandle();
            const SIZE text = drawing::measureText(font, popup.text);
            // Adds 14 pixels to the text's width and 36 to its height for margins and the button
            // row, with a minimum width of 200: text of 300 by 16 gives 314 by 52, text 90 wide
            // gives 200.
            float width = float(text.cx + 14);
            if (!(width > 200.f))
                width = 200.f;
            const float height = float(text.cy + 36);
            const qvMaths::Point offset = computePopupOffset(position.popupAnchor, qvMaths::Point(width, height));
            const qvMaths::Point corner(target.x + offset.x + position.offset.x, target.y + offset.y + position.offset.y);

            std::unique_ptr<Theme> theme = popupTheme();
            WinApiWindow* outer = popupWindow(system, theme.get(), corner, width, height);
            // The inner window is inset by one pixel on each side, so the outer background shows
            // as a rim. Each component below joins a loaded parent before its own load.
            auto* inner = new WinApiWindow(system);
            outer->addChild(inner, false);
            inner->setAreaInParent(qvMaths::Rectangle(1.f, 1.f, width - 2.f, height - 2.f));
            inner->setVisibleOnLoad(true);
            inner->load();
            auto* label = new WinApiStatic(system);
            inner->addChild(label, false);
            label->setAreaInParent(qvMaths::Rectangle(6.f, 6.f, width - 14.f, height - 38.f));
            label->setLabel(popup.text);
            label->load();
            auto* yes = new WinApiButton(system);
            auto* no = new WinApiButton(system);
            inner->addChild(yes, false);
            inner->addChild(no, false);
            yes->setLabel("Yes");
            no->setLabel("No");
            // The buttons are placed from the right edge: at width 200, Yes spans 88 to 138 and No
            // 144 to 194, six pixels apart within the inner window's 198.
            yes->setAreaInParent(qvMaths::Rectangle(width - 112.f, height - 30.f, 50.f, 24.f));
            no->setAreaInParent(qvMaths::Rectangle(width - 56.f, height - 30.f, 50.f, 24.f));
            yes->load();
            no->load();
            ownBy(outer, position.relativeTo);

            bool running = true;
            // Copies keep the handlers intact should the caller's descriptor change during the
            // nested loop. The lambdas capture these locals by reference, which holds because the
            // buttons are deleted before this method returns.
            const std::function<void()> onYes = popup.onYes;
            const std::function<void()> onNo = popup.onNo;
            yes->setButtonClickCallback([&](Button*) {
                if (onYes)
                    onYes();
                running = false;
            });
            no->setButtonClickCallback([&](Button*) {
                if (onNo)
                    onNo();
                running = false;
            });
            runPopupLoop(outer->getWindowHandle(), running);

            if (outer->isInitialized())
                ShowWindow(outer->getWindowHandle(), SW_HIDE);
            destroy(no);
            destroy(yes);
            destroy(label);
            destroy(inner);
            destroy(outer);
        }

        // Borrows a free component: it is unloaded, moved under the outer window, loaded again
        // there, and given back without a parent. A null component or one with a parent is logged
        // and refused before anything is changed.
        void WinApiNotificator::popup(const NotificationPositionDescriptor& position, const PopupCustomDescriptor& popup)
        {
            Component* component = popup.component;
            if (component == nullptr)
            {
                logNotificator("Custom component given is nullptr. Aborting.");
                return;
            }
            if (Component* parent = component->getParentComponent())
            {
                const qvMemory::StringView name = component->getComponentName();
                const qvMemory::StringView parentName = parent->getComponentName();
                logNotificator("Custom component given named '" + std::string(name.getData(), name.getSize()) +
                               "' already has a parent component ('" +
                               std::string(parentName.getData(), parentName.getSize()) +
                               "'). This is not supported, the component should be a free component. Aborting.");
                return;
            }
            MainSystem* system = MainSystem::getInstance();
            const qvMaths::Point target = computeTargetPoint(position);
            const float w = component->getWidth();
            const float h = component->getHeight();
            const qvMaths::Point offset = computePopupOffset(position.popupAnchor, qvMaths::Point(w, h));
            const qvMaths::Point corner(target.x + offset.x + position.offset.x, target.y + offset.y + position.offset.y);

            std::unique_ptr<Theme> theme = popupTheme();
            WinApiWindow* outer = popupWindow(system, theme.get(), corner, w + 2.f, h + 2.f);
            // Children and component are unloaded first, since a native window gets its parent
            // when it is created. Loading afterwards goes the other way, the component before its
            // children.
            for (unsigned int i = 0; i < component->getChildCount(); ++i)
                component->getChild(i)->unloadWithChildren();
            component->unload();
            component->setParentComponent(outer, false);
            component->setAreaInParent(qvMaths::Rectangle(1.f, 1.f, w, h));
            component->setVisibleOnLoad(true);
            component->load();
            for (unsigned int i = 0; i < component->getChildCount(); ++i)
                component->getChild(i)->loadWithChildren();
            ownBy(outer, position.relativeTo);
            if (popup.onShown)
                popup.onShown();

            bool running = true;
            // The component's own callbacks are kept and wrapped. A close it refuses leaves the
            // popup open; an accepted close or a hide clears the flag, and the loop ends after
            // that dispatch.
            const CloseCallback keptClose = component->getCloseCallback();
            const VisibilityCallback keptVisibility = component->getVisibilityCallback();
            component->setCloseCallback([&](Component* closing) {
                if (keptClose && !keptClose(closing))
                    return false;
                running = false;
                return true;
            });
            component->setVisibilityCallback([&](Component* shown, bool visible) {
                if (!visible)
                    running = false;
                if (keptVisibility)
                    keptVisibility(shown, visible);
            });
            runPopupLoop(outer->getWindowHandle(), running);
            // Restored before the hide and unload below, so that no lambda holding references to
            // this method's locals is left on the component after the return.
            component->setCloseCallback(keptClose);
            component->setVisibilityCallback(keptVisibility);

            if (outer->isInitialized())
                ShowWindow(outer->getWindowHandle(), SW_HIDE);
            // The component leaves the popup free and unloaded, for its owner to keep.
            component->unloadWithChildren();
            outer->removeChild(component);
            destroy(outer);
        }

        namespace
        {
            void yesNoPopup(const NotificationPositionDescriptor& position, const PopupYesNoDescriptor& popup)
            {
                WinApiNotificator::popup(position, popup);
            }

            void customPopup(const NotificationPositionDescriptor& position, const PopupCustomDescriptor& popup)
            {
                WinApiNotificator::popup(position, popup);
            }

            // The constructor does the work: the constant below registers both popups during
            // static initialisation. MainSystem is not touched until a popup is shown.
            struct PopupRegistration
            {
                PopupRegistration() { Notificator::setWinApiPopups(&yesNoPopup, &customPopup); }
            };

            const PopupRegistration s_popupRegistration;
        }
    }
}
