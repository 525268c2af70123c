/*
 * Passes popup requests to functions that a back-end has registered, and works out where a popup's
 * corner goes. setWinApiPopups stores the two functions in file-wide pointers; each popup overload
 * forwards to its own one when the process-wide system has a WIN_API windowing system.
 * Registration must therefore come before the first request. computePopupPosition is plain
 * arithmetic and reads none of that state.
 */
#include <QuenvarWinUi/Notificator.h>

#include <QuenvarWinUi/MainSystem.h>

namespace qvWinUi
{
    namespace
    {
        Notificator::YesNoPopup s_yesNoPopup = nullptr;
        Notificator::CustomPopup s_customPopup = nullptr;

        bool hasWinApiSystem()
        {
            WindowingSystem* windowing = MainSystem::getInstance()->getWindowingSystem();
            return windowing != nullptr && windowing->getSystemType() == WIN_API;
        }
    }

    void Notificator::setWinApiPopups(YesNoPopup yesNo, CustomPopup custom)
    {
        s_yesNoPopup = yesNo;
        s_customPopup = custom;
    }

    // Without a WIN_API system or a registered function the request is dropped, and neither onYes
    // nor onNo is called here.
    void Notificator::popup(const NotificationPositionDescriptor& position, const PopupYesNoDescriptor& popup)
    {
        if (hasWinApiSystem() && s_yesNoPopup != nullptr)
            s_yesNoPopup(position, popup);
    }

    void Notificator::popup(const NotificationPositionDescriptor& position, const PopupCustomDescriptor& popup)
    {
        if (hasWinApiSystem() && s_customPopup != nullptr)
            s_customPopup(position, popup);
    }

    qvMaths::Point Notificator::computePopupPosition(const NotificationPositionDescriptor& position, float w, float h,
                                                     float x, float y, float tw, float th)
    {
        // Stays at the origin for NO_RELATION, whatever x and y are. Example: a target at (100,
        // 50) of 200 by 40 with BOTTOM gives (200, 90).
        qvMaths::Point target(0.f, 0.f);
        switch (position.targetAnchor)
        {
        case LEFT: target = qvMaths::Point(x, y + th / 2.f); break;
        case RIGHT: target = qvMaths::Point(x + tw, y + th / 2.f); break;
        case TOP: target = qvMaths::Point(x + tw / 2.f, y); break;
        case BOTTOM: target = qvMaths::Point(x + tw / 2.f, y + th); break;
        case TOP_LEFT: target = qvMaths::Point(x, y); break;
        case TOP_RIGHT: target = qvMaths::Point(x + tw, y); break;
        case BOTTOM_LEFT: target = qvMaths::Point(x, y + th); break;
        case BOTTOM_RIGHT: target = qvMaths::Point(x + tw, y + th); break;
        default: break;
        }
        // Leads from the target point to the popup's top-left corner; TOP_LEFT and NO_RELATION
        // need no shift. An 80 by 30 popup with TOP shifts by (-40, 0), so the target (200, 90)
        // gives (160, 90) before the offset.
        qvMaths::Point shift(0.f, 0.f);
        switch (position.popupAnchor)
        {
        case LEFT: shift = qvMaths::Point(0.f, -h / 2.f); break;
        case RIGHT: shift = qvMaths::Point(-w, -h / 2.f); break;
        case TOP: shift = qvMaths::Point(-w / 2.f, 0.f); break;
        case BOTTOM: shift = qvMaths::Point(-w / 2.f, -h); break;
        case TOP_RIGHT: shift = qvMaths::Point(-w, 0.f); break;
        case BOTTOM_LEFT: shift = qvMaths::Point(0.f, -h); break;
        case BOTTOM_RIGHT: shift = qvMaths::Point(-w, -h); break;
        default: break;
        }
        return qvMaths::Point(target.x + shift.x + position.offset.x, target.y + shift.y + position.offset.y);
    }
}
