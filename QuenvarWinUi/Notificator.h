#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMaths/Point.h>
#include <QuenvarMemory/String.h>

#include <functional>

namespace qvWinUi
{
    class Component;

    struct NotificationPositionDescriptor
    {
        // nullptr means the whole screen.
        Component* relativeTo = nullptr;
        // Added to the computed position.
        qvMaths::Point offset;
        // Which point of the popup is placed on the target point.
        RELATIVE_POSITION popupAnchor = NO_RELATION;
        // Which point of the target area is the target point.
        RELATIVE_POSITION targetAnchor = NO_RELATION;
    };

    struct PopupYesNoDescriptor
    {
        qvMemory::String text;
        std::function<void()> onYes;
        std::function<void()> onNo;
        bool flag = false;
    };

    struct PopupCustomDescriptor
    {
        // A free component (no parent) shown inside the popup.
        Component* component = nullptr;
        std::function<void()> onShown;
        bool flag = false;
    };

    // Modal popups of the process-wide system; they return when the popup is closed.
    class QV_WINUI_API Notificator
    {
    public:
        using YesNoPopup = void (*)(const NotificationPositionDescriptor&, const PopupYesNoDescriptor&);
        using CustomPopup = void (*)(const NotificationPositionDescriptor&, const PopupCustomDescriptor&);

        Notificator() = delete;
        static void popup(const NotificationPositionDescriptor& position, const PopupYesNoDescriptor& popup);
        static void popup(const NotificationPositionDescriptor& position, const PopupCustomDescriptor& popup);

        // The Win32 back-end registers its popups here, beside its windowing system factory.
        static void setWinApiPopups(YesNoPopup yesNo, CustomPopup custom);

        // Top-left corner of a popup of the given size for the descriptor, on the target area.
        static qvMaths::Point computePopupPosition(const NotificationPositionDescriptor& position, float popupWidth,
                                                   float popupHeight, float targetX, float targetY,
                                                   float targetWidth, float targetHeight);
    };
}
