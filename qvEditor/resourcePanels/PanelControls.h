#pragma once

#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/Controls.h>

#include <functional>

namespace qvEditor
{
    // What the resource panels do to their parts, each part found by name and so possibly gone: every
    // helper does nothing for a null part.
    void bindCheck(qvWinUi::CheckBox* check, std::function<void(qvWinUi::CheckBox*)> callback);
    // Pressed clicks only, as buttons act.
    void bindClick(qvWinUi::Component* button, std::function<void()> callback);
    // Enter (key code 13) pressed.
    void bindEnter(qvWinUi::Component* edit, std::function<void()> callback);
    // Sends nothing: the check callbacks run only on the user's clicks.
    void setChecked(qvWinUi::CheckBox* check, bool checked);
    void setEnabled(qvWinUi::Component* component, bool enabled);
    void setLabel(qvWinUi::Component* component, const qvMemory::StringView& label);
}
