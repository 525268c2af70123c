/*
 * Finds the system's file dialogs among the process's windows and answers them. A dialog is known
 * by its class together with a visible edit control inside it, which becomes its name box.
 * Answering sets the path, waits until the box reads back the same text, clicks the accepting
 * button and waits for the dialog to go; each step that fails ends the answer with false.
 */
#include <qvEditor/endToEnd/FileDialogs.h>

#include <string>

namespace qvEditorEndToEnd
{
    namespace
    {
        // The system dialogs' window class.
        constexpr const char* DIALOG_CLASS = "#32770";

        std::vector<HWND> childrenOf(HWND parent, const char* className, const char* label)
        {
            struct Search
            {
                const char* className;
                const char* label;
                std::vector<HWND> found;
            } search = {className, label, {}};
            // Windows walks nested children too, so an edit inside a combo box is found. The
            // captureless lambda can serve as the callback, and the results travel through the
            // pointer in its parameter.
            EnumChildWindows(
                parent,
                [](HWND window, LPARAM data) -> BOOL {
                    auto* search = reinterpret_cast<Search*>(data);
                    char name[64] = {};
                    GetClassNameA(window, name, sizeof(name));
                    if (IsWindowVisible(window) && lstrcmpiA(name, search->className) == 0 &&
                        (search->label == nullptr || EditorSession::getText(window) == search->label))
                        search->found.push_back(window);
                    // TRUE keeps the enumeration going, so the result holds the matches in the
                    // system's order.
                    return TRUE;
                },
                LPARAM(&search));
            return search.found;
        }
    }

    std::vector<FileDialog> shownFileDialogs(const EditorSession& editor)
    {
        std::vector<FileDialog> dialogs;
        for (HWND window : editor.findInProcess(DIALOG_CLASS))
        {
            // The dialog's own pane of the same class is inside it, and has no name box of its own.
            if (GetParent(window) != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
                continue;
            // Message boxes share the dialog class; without an edit they are left out.
            const std::vector<HWND> edits = childrenOf(window, "Edit", nullptr);
            if (!edits.empty())
                dialogs.push_back({window, edits.front()});
        }
        return dialogs;
    }

    bool answerFileDialog(const FileDialog& dialog, const std::filesystem::path& path, const char* button)
    {
        const std::wstring name = path.wstring();
        SendMessageW(dialog.nameBox, WM_SETTEXT, 0, LPARAM(name.c_str()));
        if (!EditorSession::waitUntil([&] { return EditorSession::getText(dialog.nameBox) == path.string(); }))
            return false;
        const std::vector<HWND> accept = childrenOf(dialog.window, "Button", button);
        if (accept.empty())
            return false;
        EditorSession::click(accept.back());
        // A closed dialog may be destroyed or merely hidden; both count.
        return EditorSession::waitUntil([&] { return !IsWindow(dialog.window) || !IsWindowVisible(dialog.window); });
    }

    bool answerFileDialog(const EditorSession& editor, const std::filesystem::path& path, const char* button)
    {
        std::vector<FileDialog> shown;
        // The assignment inside the condition keeps the list that ended the wait.
        if (!EditorSession::waitUntil([&] { return !(shown = shownFileDialogs(editor)).empty(); }))
            return false;
        return answerFileDialog(shown.front(), path, button);
    }
}
