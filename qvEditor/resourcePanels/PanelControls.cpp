/*
 * Wraps the calls panels make on their controls in null checks, so a panel can pass the result of
 * a lookup by name straight in. The click and key binders also filter events, so a panel's
 * callback takes no event data and runs only for a press.
 */
#include <qvEditor/resourcePanels/PanelControls.h>

#include <utility>

namespace qvEditor
{
    void bindCheck(qvWinUi::CheckBox* check, std::function<void(qvWinUi::CheckBox*)> callback)
    {
        if (check != nullptr)
            check->setCheckCallback(std::move(callback));
    }

    void bindClick(qvWinUi::Component* button, std::function<void()> callback)
    {
        // The lambda takes the callback over by move, so it lives as long as the bound handler;
        // without a button it is simply dropped.
        if (button != nullptr)
            button->setClickCallback(
                [callback = std::move(callback)](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                    if (click.pressed)
                        callback();
                });
    }

    void bindEnter(qvWinUi::Component* edit, std::function<void()> callback)
    {
        if (edit != nullptr)
            edit->setKeyCallback(
                [callback = std::move(callback)](qvWinUi::Component*, const qvWinUi::KeyEventData& key) {
                    // Releasing Enter must not run the callback a second time.
                    if (key.pressed && key.keyCode == 13)
                        callback();
                });
    }

    void setChecked(qvWinUi::CheckBox* check, bool checked)
    {
        if (check != nullptr)
            check->setChecked(checked);
    }

    void setEnabled(qvWinUi::Component* component, bool enabled)
    {
        if (component != nullptr)
            component->setEnabled(enabled);
    }

    void setLabel(qvWinUi::Component* component, const qvMemory::StringView& label)
    {
        if (component != nullptr)
            component->setLabel(label);
    }
}
