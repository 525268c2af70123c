#pragma once

#include <QuenvarMaths/Point.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/Notificator.h>

namespace qvWinUi
{
    class Button;
    class Component;
    class ContextMenu;
    class EditBox;
}

namespace qvEditor
{
    // The context menu of that name, made when absent, with its entries deleted: every opening fills it
    // again for the component it is opened on.
    qvWinUi::ContextMenu* emptiedContextMenu(const qvMemory::StringView& name);
    // Shows the menu at a point of the component's client area.
    void popupMenuAt(qvWinUi::ContextMenu* menu, qvWinUi::Component* component, const qvMaths::Point& point);

    // A pop-up whose top-left corner is on a point of the component's client area.
    qvWinUi::NotificationPositionDescriptor atPointOf(qvWinUi::Component* component, const qvMaths::Point& point);

    // A small window of an edit box and an "Ok" button beside it, built on first use (it counts as built
    // once it has a child) and reused: name, name + "_EDIT", name + "_OK". Enter in the edit box, pressed or
    // released, runs the button's current click callback, so whoever opens the window binds only the button.
    struct EditAndOkWindow
    {
        const char* name;
        float width;
        float height;
        float editWidth;
        const char* placeholder;
        bool onlyNumbers;
    };

    struct EditAndOkParts
    {
        qvWinUi::Component* window = nullptr;
        qvWinUi::EditBox* edit = nullptr;
        qvWinUi::Button* ok = nullptr;
    };

    EditAndOkParts getEditAndOkWindow(const EditAndOkWindow& layout);
    // Shows the window as a custom pop-up at the point, the edit box focused once it shows.
    void popupEditAndOkWindow(const EditAndOkParts& parts, const qvWinUi::NotificationPositionDescriptor& position);
}
