/*
 * Finds or builds the menus and small input windows that other editor code opens, keyed by
 * component name, so a later opening reuses the components of the first. A context menu goes
 * through two steps, with the caller filling it in between: emptied here, then placed and shown.
 * An edit-and-ok window is laid out once; the caller then binds its button, describes a position
 * and shows it.
 */
#include <qvEditor/containers/PopupSupport.h>

#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/PanelParts.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr uint32_t KEY_ENTER = 13;

        qvWinUi::Component* part(const std::string& name, qvWinUi::COMPONENT_TYPE type)
        {
            return uiComponents()->createOrRetrieve(qvMemory::StringView(name.data(), name.size()), type);
        }
    }

    qvWinUi::ContextMenu* emptiedContextMenu(const qvMemory::StringView& name)
    {
        qvWinUi::Component* component = uiComponents()->createOrRetrieve(name, qvWinUi::CONTEXT_MENU);
        // The type is tested before the cast: when the name already belongs to another kind of
        // component the result is null, so callers must test it before adding items.
        if (component == nullptr || component->getComponentType() != qvWinUi::CONTEXT_MENU)
            return nullptr;
        auto* menu = static_cast<qvWinUi::ContextMenu*>(component);
        menu->clearItems();
        return menu;
    }

    void popupMenuAt(qvWinUi::ContextMenu* menu, qvWinUi::Component* component, const qvMaths::Point& point)
    {
        menu->setPositionInScreen(component->getCoordAbsoluteFromRelative(point));
        menu->popup();
    }

    qvWinUi::NotificationPositionDescriptor atPointOf(qvWinUi::Component* component, const qvMaths::Point& point)
    {
        qvWinUi::NotificationPositionDescriptor position;
        position.relativeTo = component;
        position.offset = point;
        // With both anchors at the top left, the offset alone places the pop-up: for the point
        // (40, 10) its corner lies 40 right of and 10 below the component's own.
        position.popupAnchor = qvWinUi::TOP_LEFT;
        position.targetAnchor = qvWinUi::TOP_LEFT;
        return position;
    }

    EditAndOkParts getEditAndOkWindow(const EditAndOkWindow& layout)
    {
        const std::string name(layout.name);
        EditAndOkParts parts;
        parts.window = part(name, qvWinUi::WINDOW);
        parts.edit = static_cast<qvWinUi::EditBox*>(part(name + "_EDIT", qvWinUi::EDIT_BOX));
        parts.ok = static_cast<qvWinUi::Button*>(part(name + "_OK", qvWinUi::BUTTON));
        // The first child marks a finished window. A later call with the same name therefore keeps
        // the sizes, placeholder and number mode of the first call, whatever its layout says.
        if (parts.window->getChild(0) != nullptr)
            return parts;

        parts.window->setSize(layout.width, layout.height);
        parts.edit->setParentComponent(parts.window, true);
        parts.edit->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, layout.editWidth, layout.height));
        parts.edit->setPlaceHolder(layout.placeholder);
        if (layout.onlyNumbers)
            parts.edit->setOnlyNumbers(true);
        parts.ok->setParentComponent(parts.window, true);
        // The button takes the width the edit box leaves: a layout 200 wide with an edit width of
        // 150 puts it at 150 and makes it 50 wide.
        parts.ok->setAreaInParent(
            qvMaths::Rectangle(layout.editWidth, 0.f, layout.width - layout.editWidth, layout.height));
        parts.ok->setLabel("Ok");

        qvWinUi::Button* ok = parts.ok;
        // The lambda holds the button, not its callback, which is read at each Enter. An opener
        // can thus bind a new action without touching the edit box; with none bound, Enter does
        // nothing.
        parts.edit->setKeyCallback([ok](qvWinUi::Component*, const qvWinUi::KeyEventData& key) {
            if (key.keyCode != KEY_ENTER)
                return;
            // A copy: the button's callback may be replaced while it runs.
            if (qvWinUi::Button::ClickCallback click = ok->getButtonClickCallback())
                click(ok);
        });
        return parts;
    }

    void popupEditAndOkWindow(const EditAndOkParts& parts, const qvWinUi::NotificationPositionDescriptor& position)
    {
        qvWinUi::PopupCustomDescriptor popup;
        popup.component = parts.window;
        qvWinUi::EditBox* edit = parts.edit;
        // Focus is left to the shown callback because a window that is not visible yet can't take
        // the keyboard. The edit box pointer is copied since parts may be gone by then.
        popup.onShown = [edit]() { edit->focusWindow(); };
        popup.flag = true;
        EditorPopups::showCustom(position, popup);
    }
}
