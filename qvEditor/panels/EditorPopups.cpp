/*
 * Routes each pop-up to a replaceable handler, or to the toolkit's notificator while that handler
 * is empty. The two handlers are held for the whole program and are independent of each other.
 */
#include <qvEditor/panels/EditorPopups.h>

namespace qvEditor
{
    namespace
    {
        // Returned by reference so that setHandlers can assign to it; the static inside is built
        // on the first call.
        EditorPopups::YesNo& yesNoHandler()
        {
            static EditorPopups::YesNo handler;
            return handler;
        }

        EditorPopups::Custom& customHandler()
        {
            static EditorPopups::Custom handler;
            return handler;
        }
    }

    void EditorPopups::showYesNo(const qvWinUi::NotificationPositionDescriptor& position,
                                 const qvWinUi::PopupYesNoDescriptor& popup)
    {
        if (yesNoHandler())
            yesNoHandler()(position, popup);
        else
            qvWinUi::Notificator::popup(position, popup);
    }

    void EditorPopups::showCustom(const qvWinUi::NotificationPositionDescriptor& position,
                                  const qvWinUi::PopupCustomDescriptor& popup)
    {
        if (customHandler())
            customHandler()(position, popup);
        else
            qvWinUi::Notificator::popup(position, popup);
    }

    void EditorPopups::setHandlers(YesNo yesNo, Custom custom)
    {
        // Both are replaced each time, so passing one empty function restores the notificator for
        // that kind of pop-up alone.
        yesNoHandler() = std::move(yesNo);
        customHandler() = std::move(custom);
    }
}
