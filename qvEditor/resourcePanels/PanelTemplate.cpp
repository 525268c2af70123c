/*
 * Makes the interface text of one panel from a layout text with placeholders, and hands it to the
 * toolkit's loader for its components.
 */
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarWinUi/ContentLoader.h>

#include <cstring>

namespace qvEditor
{
    std::string expandPanelTemplate(const char* text, std::initializer_list<TemplateReplacement> replacements)
    {
        std::string expanded(text);
        // The entries run in turn over the whole text, so a value may bring in a placeholder that
        // a later entry fills.
        for (const TemplateReplacement& replacement : replacements)
        {
            const size_t length = std::strlen(replacement.placeholder);
            for (size_t at = expanded.find(replacement.placeholder); at != std::string::npos;
                 at = expanded.find(replacement.placeholder, at + replacement.value.size()))
                expanded.replace(at, length, replacement.value);
        }
        return expanded;
    }

    qvWinUi::Component* loadPanelTemplate(const std::string& expanded)
    {
        return qvWinUi::ContentLoader::processInterfaceSources(qvMemory::StringView(expanded.data(), expanded.size()));
    }
}
