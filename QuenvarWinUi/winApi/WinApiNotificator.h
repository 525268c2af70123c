#pragma once

#include <QuenvarWinUi/Notificator.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The modal popups: a borderless window of the toolkit's components and a nested message loop on the
        // calling thread that ends on an answer, a close, or a press outside the popup.
        class QV_WINUI_API WinApiNotificator
        {
        public:
            WinApiNotificator() = delete;
            static void popup(const NotificationPositionDescriptor& position, const PopupYesNoDescriptor& popup);
            static void popup(const NotificationPositionDescriptor& position, const PopupCustomDescriptor& popup);

            static qvMaths::Point computeTargetPoint(const NotificationPositionDescriptor& position);
            static qvMaths::Point computePopupOffset(RELATIVE_POSITION anchor, const qvMaths::Point& size);
            // Runs while running is true; a button press outside the window's tree ends it undispatched.
            static void runPopupLoop(HWND window, const bool& running);
        };
    }
}
