/*
 * Declares the Win32 side of ComponentUtils together with two free functions, one finding a
 * component's window and one measuring the primary work area. The class has no fields: its methods
 * work on the window found for the component at the time of the call.
 */
#pragma once

#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The main window of a loaded control, null otherwise; logs for a component that never has one.
        QV_WINUI_API HWND getComponentHwnd(Component* component);
        // What the system leaves free of its task bars on the primary screen, in screen pixels.
        QV_WINUI_API qvMaths::Rectangle primaryWorkArea();

        class QV_WINUI_API WinApiComponentUtils : public ComponentUtils
        {
        public:
            // Has its origin at (0, 0); getClientAreaInScreen gives the same size with the origin
            // on screen.
            qvMaths::Rectangle getClientArea(Component* component) override;
            qvMaths::Rectangle getScreenArea() override;
            qvMaths::Rectangle getWorkArea() override;
            // Absolute points are in screen pixels, relative ones in the component's client area.
            qvMaths::Point getCoordRelativeFromAbsolute(Component* component, const qvMaths::Point& point) override;
            qvMaths::Point getCoordAbsoluteFromRelative(Component* component, const qvMaths::Point& point) override;
            qvMaths::Rectangle getClientAreaInScreen(Component* component) override;
            void setPosition(Component* component, float x, float y) override;
            // Width and height are those of the client area; the frame is added on top.
            void setSize(Component* component, float width, float height) override;
            void setArea(Component* component, float x, float y, float width, float height) override;
            bool isVisible(Component* component) override;
            void setVisible(Component* component, bool visible) override;
            bool isEnabled(Component* component) override;
            void setEnabled(Component* component, bool enabled) override;
            void setFocus(Component* component) override;
            bool isForegroundWindow(Component* component) override;
            void bringToForeground(Component* component) override;
            void setText(Component* component, const qvMemory::StringView& text) override;
            void redraw(Component* component) override;
            // Locking is system-wide for one window, so pair each lock with an unlock soon after.
            void lockRedraw(Component* component, bool lock) override;
            // Empty for a component without a window.
            qvImages::Image paintToImage(Component* component, bool wholeWindow) override;
            // In screen pixels, as is the point given to setCursorPosition.
            qvMaths::Point getCursorPosition() override;
            void setCursorPosition(const qvMaths::Point& point) override;
            bool isPrimaryButtonHeld() override;
            qvMemory::BufferCast<qvMemory::String> getAvailableFontFaces() override;
        };
    }
}
