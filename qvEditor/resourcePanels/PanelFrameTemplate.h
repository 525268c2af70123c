#pragma once

#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <string>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // Parts no taller than a line of text.
    inline constexpr const char* ONE_LINE_HIGH = R"(, "maxSize": {"y": 24})";

    // JSON keys a kind adds to the parts of the frame, each text starting with a comma (or empty).
    struct PanelFrameKeys
    {
        // "+" and "-".
        const char* listButtons = "";
        // The name edit and its button.
        const char* naming = "";
        const char* saveButton = "";
        bool saveGroupBorders = false;
    };

    // The state panels' frame: nothing added, the save button spaced within its group.
    inline constexpr PanelFrameKeys SPACED_SAVE_GROUP{"", "", "", true};

    // The frame every resource panel shares: the list group with "+" and "-", the naming group and the
    // saving group, with the kind's rename and save suffixes. A kind's template places the frame's children
    // with "$frameChildren$" and their layouts with "$frameLayouts$", and lays out the three groups in its
    // root's grid itself. A kind without the naming and saving groups places the list group alone with
    // "$listGroupChildren$" and "$listGroupLayout$". The text comes back with "$basename$" replaced by the
    // root name.
    std::string expandFramedPanelTemplate(const char* text, const std::string& rootName, const ResourceKindRow& row,
                                          const PanelFrameKeys& keys = {});

    // The expanded template loaded: the panel's root, or null when the text does not load.
    qvWinUi::Component* loadFramedPanel(const char* text, const std::string& rootName, const ResourceKindRow& row,
                                        const PanelFrameKeys& keys = {});
}
