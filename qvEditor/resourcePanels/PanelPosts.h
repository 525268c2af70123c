#pragma once

#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

namespace qvEditor
{
    // What a row of a kind's control tables (PanelControls.h) posts: the kind's change message for the
    // selected description, with the control's value.
    template <class Panel, class Message>
    void postComboValue(const qvMemory::StringView& rootName, qvWinUi::ComboBox* combo)
    {
        ResourcePanelCallbacks<Panel>::template postForSelection<Message>(
            rootName, typename Message::Value(selectedEnumValue(combo)), NoAddress{});
    }

    template <class Panel, class Message>
    void postSwitch(const qvMemory::StringView& rootName, bool checked)
    {
        ResourcePanelCallbacks<Panel>::template postForSelection<Message>(rootName, checked, NoAddress{});
    }

    // The edit's text as Read takes it; a typed value goes only with its button.
    template <class Panel, class Message, class Value, Value (*Read)(const qvMemory::StringView&)>
    void postEditValue(const qvMemory::StringView& rootName, const char* editSuffix)
    {
        ResourcePanelCallbacks<Panel>::template postForSelection<Message>(
            rootName, Read(panelText(rootName, editSuffix)), NoAddress{});
    }
}
