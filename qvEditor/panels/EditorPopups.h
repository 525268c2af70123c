#pragma once

#include <QuenvarWinUi/Notificator.h>

#include <functional>

namespace qvEditor
{
    // The one road by which the editor shows its yes/no and custom pop-ups: the toolkit's notificator, or
    // what a host (a test) put in its place.
    class EditorPopups
    {
    public:
        using YesNo = std::function<void(const qvWinUi::NotificationPositionDescriptor&,
                                         const qvWinUi::PopupYesNoDescriptor&)>;
        using Custom = std::function<void(const qvWinUi::NotificationPositionDescriptor&,
                                          const qvWinUi::PopupCustomDescriptor&)>;

        static void showYesNo(const qvWinUi::NotificationPositionDescriptor& position,
                              const qvWinUi::PopupYesNoDescriptor& popup);
        static void showCustom(const qvWinUi::NotificationPositionDescriptor& position,
                               const qvWinUi::PopupCustomDescriptor& popup);

        // Empty functions restore the notificator.
        static void setHandlers(YesNo yesNo, Custom custom);
    };
}
