/*
 * Turns a pass window's layout into the text of an interface description and hands that text to
 * the panel loader. Small helpers write the fragments: a quoted name, a cell, a list of fixed
 * tracks, a child entry. passWindowTemplate joins them into one element, its children and two
 * nested grids, one for the window and one for the group box in it. loadPassWindows then puts the
 * base name into that text and loads one window after another. Strings go in unescaped, so a
 * layout must not hold quotes or backslashes.
 */
#include <qvEditor/compositors/passes/PassWindowLayouts.h>

#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <cstring>

namespace qvEditor
{
    namespace
    {
        constexpr const char* BASE = "$basename$";

        std::string quotedName(const char* suffix) { return std::string("\"") + BASE + suffix + "\""; }

        std::string cell(const PassWindowPart& part)
        {
            return "{\"x\": " + std::to_string(part.x) + ", \"y\": " + std::to_string(part.y) +
                   ", \"width\": " + std::to_string(part.width) + ", \"height\": " + std::to_string(part.height) +
                   ", \"name\": " + quotedName(part.suffix) + "}";
        }

        // Starts with a comma because it continues an object already begun; without fixed tracks
        // it still writes an empty array.
        std::string tracks(const char* key, const std::vector<PassWindowTrack>& fixed)
        {
            std::string text = std::string(", \"") + key + "\": [";
            for (size_t at = 0; at < fixed.size(); ++at)
                text += (at == 0 ? "" : ", ") + std::string("{\"index\": ") + std::to_string(fixed[at].index) +
                        ", \"size\": " + std::to_string(fixed[at].size) + "}";
            return text + "]";
        }

        std::string child(const char* suffix, const char* type, const char* text)
        {
            std::string entry = "{\"name\": " + quotedName(suffix) + ", \"type\": \"" + type + "\"";
            // An edit box shows its text as a grey hint until something is typed.
            if (text != nullptr)
                entry += std::string(std::strcmp(type, "EDIT_BOX") == 0 ? ", \"placeHolder\": \"" : ", \"label\": \"") +
                         text + "\"";
            return entry + "}";
        }
    }

    std::string passWindowTemplate(const PassWindowLayout& layout)
    {
        std::string children = child(layout.group, "GROUP_BOX", layout.title);
        std::string cells;
        for (const PassWindowPart& part : layout.parts)
        {
            children += ",\n        " + child(part.suffix, part.type, part.text);
            // The first cell gets no separator, as JSON allows none before the first entry.
            // children needs no such test, since the group box is already in it.
            cells += (cells.empty() ? "" : ",\n            ") + cell(part);
        }
        // The window's grid is 1 by 1, so the group box at cell 0, 0 fills it.
        const PassWindowPart groupCell{layout.group, "GROUP_BOX", nullptr, 0, 0, 1, 1};
        return "{\n    \"element\": {\"name\": " + quotedName(layout.window) +
               ", \"type\": \"WINDOW\", \"visibleOnLoad\": false},\n    \"children\": [\n        " + children +
               "\n    ],\n    \"layouts\": [\n        {\"parent\": " + quotedName(layout.window) +
               ", \"type\": \"GRID\", \"width\": 1, \"height\": 1, \"components\": [" + cell(groupCell) +
               "]},\n        {\"parent\": " + quotedName(layout.group) + ", \"type\": \"GRID\", \"width\": " +
               std::to_string(layout.columns) + ", \"height\": " + std::to_string(layout.rows) +
               ", \"internalBorderWidth\": 2, \"internalBorderHeight\": 2" +
               tracks("fixedSizeCols", layout.fixedColumns) + tracks("fixedSizeRows", layout.fixedRows) +
               ", \"components\": [\n            " + cells + "]}\n    ]\n}";
    }

    void loadPassWindows(const std::string& baseName)
    {
        for (const PassWindowLayout& layout : passWindowLayouts())
            loadPanelTemplate(expandPanelTemplate(passWindowTemplate(layout).c_str(), {{BASE, baseName}}));
    }
}
