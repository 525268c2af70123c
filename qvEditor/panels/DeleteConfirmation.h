#pragma once

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/EditorPopups.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <memory>

namespace qvEditor
{
    // A yes/no question's place: its bottom-left corner on the pressed button's top-left one.
    inline qvWinUi::NotificationPositionDescriptor questionAboveButton(qvWinUi::Component* button)
    {
        qvWinUi::NotificationPositionDescriptor position;
        position.relativeTo = button;
        position.popupAnchor = qvWinUi::BOTTOM_LEFT;
        position.targetAnchor = qvWinUi::TOP_LEFT;
        return position;
    }

    // What every resource panel's delete button does: without a selection in the panel's list nothing;
    // otherwise a yes/no pop-up just above the button whose yes posts the kind's erase request. The kind
    // adds: static constexpr const char* DELETE_PREFIX;   the text before the name ("Deleting Blend State '")
    //       using EraseMessage = ...;   made from the name
    template <class Kind>
    class DeleteConfirmation
    {
    public:
        static void onDeleteClicked(qvWinUi::Component* button, const qvMemory::StringView& listName)
        {
            onDeleteClicked(button, listName, Kind::DELETE_PREFIX, "'.\nAre you sure ?");
        }

        // The question is the prefix, the selected name and the suffix.
        // atRoot: the pop-up's bottom-left lands on the panel's root window (the parent of the button's
        // group), moved by the button's position in its group, rather than on the button itself.
        static void onDeleteClicked(qvWinUi::Component* button, const qvMemory::StringView& listName,
                                    const char* prefix, const char* suffix, bool atRoot = false)
        {
            qvWinUi::ComponentManager* manager = qvWinUi::MainSystem::getInstance()->getComponentManager();
            qvWinUi::Component* component = manager->get(listName);
            if (component == nullptr || component->getComponentType() != qvWinUi::LIST_BOX)
                return;
            qvWinUi::ListBox::Item* selection = static_cast<qvWinUi::ListBox*>(component)->getCurrentSelection();
            if (selection == nullptr)
                return;
            const qvMemory::String name(selection->getLabel());

            qvWinUi::NotificationPositionDescriptor position = questionAboveButton(button);
            qvWinUi::Component* group = button != nullptr ? button->getParentComponent() : nullptr;
            if (atRoot && group != nullptr && group->getParentComponent() != nullptr)
            {
                position.relativeTo = group->getParentComponent();
                position.offset = button->getPositionInParent();
            }
            qvWinUi::PopupYesNoDescriptor popup;
            popup.text = qvMemory::String(prefix) + name + suffix;
            popup.onYes = [name]() {
                MessageOrchestrator::getInstance()->postToEngine(new typename Kind::EraseMessage(name));
            };
            popup.flag = true;
            EditorPopups::showYesNo(position, popup);
        }
    };
}
