#pragma once

#include <qvEditor/panels/PanelParts.h>

#include <initializer_list>
#include <string>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    struct TemplateReplacement
    {
        const char* placeholder;
        std::string value;
    };

    // Every placeholder of the template text replaced, in the given order; each search resumes after the
    // text it inserted, so a value holding its own placeholder is left as it is.
    std::string expandPanelTemplate(const char* text, std::initializer_list<TemplateReplacement> replacements);

    // The expanded text through the toolkit's interface loader: its first component, or null (logged by the
    // loader) when it does not load.
    qvWinUi::Component* loadPanelTemplate(const std::string& expanded);
}
