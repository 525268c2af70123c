/*
 * Works the editor's menus by geometry, because their entries are drawn rows and not windows that
 * could be looked up. A label is turned into a height by adding up the rows above it, and that
 * point is clicked. chooseView opens the menu, waits for it, measures its rows and clicks;
 * logViewOf relies on it when logOf finds no log. The list in viewMenuEntries has to match the
 * real menu in order and separators, since both the row height and the place of the click are
 * computed from it.
 */
#include <qvEditor/endToEnd/EditorViews.h>

#include <algorithm>

namespace qvEditorEndToEnd
{
    int menuEntryMiddle(const std::vector<std::string>& entries, const std::string& entry, int row)
    {
        int top = 0;
        for (const std::string& label : entries)
        {
            if (label == entry)
                return top + row / 2;
            // With rows of 28 pixels, "Log View" in "Engine View", "-", "Log View" starts at 28 +
            // 13 = 41, so its middle is 41 + 14 = 55.
            top += label == "-" ? 13 : row;
        }
        return -1;
    }

    bool clickMenuEntry(HWND menu, const std::vector<std::string>& entries, const std::string& entry, int row)
    {
        const int middle = menuEntryMiddle(entries, entry, row);
        if (middle < 0)
            return false;
        EditorSession::clickAt(menu, 40, middle);
        return true;
    }

    RECT screenRectOf(HWND window)
    {
        RECT area = {};
        GetWindowRect(window, &area);
        return area;
    }

    HWND logOf(const EditorSession& editor)
    {
        for (HWND edit : editor.findChildren("RICHEDIT50W"))
            if (EditorSession::hasStyle(edit, ES_READONLY))
                return edit;
        return nullptr;
    }

    const std::vector<std::string>& viewMenuEntries()
    {
        static const std::vector<std::string> entries = {
            "Engine View", "-", "Log View", "-", "Camera View", "-", "Compositor View", "Graph Interaction View",
            "-", "Render Queues View", "-", "Buffers View", "Meshes View", "Samplers View", "Textures View", "-",
            "Materials View", "Shader Programs View", "Shaders View", "-", "Blend States View",
            "Depth Stencil States View", "Raster States View", "-", "Scripts View"};
        return entries;
    }

    int viewMenuRowHeight(HWND menu)
    {
        const std::vector<std::string>& entries = viewMenuEntries();
        const int separators = int(std::count(entries.begin(), entries.end(), std::string("-")));
        const int items = int(entries.size()) - separators;
        RECT area = {};
        GetClientRect(menu, &area);
        // The list has 8 separators and 17 entries: a client height of 580 gives (580 - 104) / 17
        // = 28.
        return (area.bottom - separators * 13) / items;
    }

    bool chooseView(const EditorSession& editor, HWND bar, const std::string& entry)
    {
        RECT barArea = {};
        GetClientRect(bar, &barArea);
        // Near the bar's left edge, at half its height.
        EditorSession::clickAt(bar, 6, (barArea.bottom - barArea.top) / 2);
        HWND menu = nullptr;
        // The menu is searched in the whole process, as a pop-up is no descendant of the main
        // window. The height limit passes over small menus of the same class.
        EditorSession::waitUntil([&] {
            for (HWND candidate : editor.findInProcess("QV_CONTEXT_MENU"))
            {
                RECT area = {};
                GetClientRect(candidate, &area);
                if (area.bottom > 200)
                    menu = candidate;
            }
            return menu != nullptr;
        });
        if (menu == nullptr)
            return false;
        return clickMenuEntry(menu, viewMenuEntries(), entry, viewMenuRowHeight(menu));
    }

    HWND logViewOf(EditorSession& editor)
    {
        if (HWND log = logOf(editor))
            return log;
        HWND leftBar = nullptr;
        for (HWND candidate : editor.findChildren("WinApiContextMenu"))
        {
            HWND parent = GetParent(candidate);
            // Bars directly in the main window belong to no container.
            if (parent == nullptr || parent == editor.getMainWindow())
                continue;
            // Screen coordinates, because the candidates have different parents and their own
            // coordinates could not be compared.
            if (leftBar == nullptr || screenRectOf(candidate).left < screenRectOf(leftBar).left)
                leftBar = candidate;
        }
        if (leftBar == nullptr || !chooseView(editor, leftBar, "Log View"))
            return nullptr;
        HWND log = nullptr;
        EditorSession::waitUntil([&] { return (log = logOf(editor)) != nullptr; });
        return log;
    }

    std::string lastLoadLine(HWND log)
    {
        const std::string text = log != nullptr ? EditorSession::getText(log) : std::string();
        std::string last;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.find("Appending scene file : ") != std::string::npos ||
                line.find("Could not load project") != std::string::npos ||
                line.find("did not load whole") != std::string::npos)
                last = line;
            // A CR LF pair yields an empty line in between, which matches nothing.
            start = end + 1;
        }
        return last;
    }
}
