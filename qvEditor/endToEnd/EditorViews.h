#pragma once

#include <qvEditor/endToEnd/EditorSession.h>

#include <string>
#include <vector>

namespace qvEditorEndToEnd
{
    // The containers' views as a user picks them: each container's tool bar opens its "View" menu, whose
    // entries are drawn rows of a fixed order. Shared by the driver and the end-to-end rows.

    RECT screenRectOf(HWND window);
    // The middle of the entry's row in a shown menu whose rows are [row] pixels high, separators ("-") 13
    // pixels, in the menu's client coordinates; -1 when the menu has no such entry.
    int menuEntryMiddle(const std::vector<std::string>& entries, const std::string& entry, int row);
    // Clicks the entry of a shown menu whose rows are [row] pixels high, separators ("-") 13 pixels.
    bool clickMenuEntry(HWND menu, const std::vector<std::string>& entries, const std::string& entry, int row);
    // The containers' "View" menu as it lists its entries; "-" is a separator.
    const std::vector<std::string>& viewMenuEntries();
    // The row height of a shown "View" menu: its text height plus 12 pixels, separators 13 pixels; the text
    // height follows from the menu's height.
    int viewMenuRowHeight(HWND menu);
    // Opens the "View" menu of the container's tool bar and chooses the entry.
    bool chooseView(const EditorSession& editor, HWND bar, const std::string& entry);
    // The read-only rich edit is the log, the other one the command line.
    HWND logOf(const EditorSession& editor);
    // The log view; where the "Scene" tab shows none (its left container holds the graph panel), the left
    // container is turned into one through its "View" menu.
    HWND logViewOf(EditorSession& editor);
    // The last line of the log about loading a project (the editor's "Appending scene file", or a line
    // saying a project could not be loaded, or not whole); empty when there is none.
    std::string lastLoadLine(HWND log);
}
