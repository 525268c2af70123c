#pragma once

#include <qvEditor/endToEnd/EditorSession.h>

#include <filesystem>
#include <vector>

namespace qvEditorEndToEnd
{
    // The system's file dialogs of the editor, answered as a user answers them: a path put into the dialog's
    // name box and accepted with the dialog's own button ("&Open" or "&Save"). The path is set in the box
    // (its one edit control) and read back first: characters typed before the box has the focus are lost,
    // and the dialog then answers with another name; and an Enter's release may reach the editor's window
    // after the dialog.

    struct FileDialog
    {
        HWND window = nullptr;
        HWND nameBox = nullptr;
    };

    // The file dialogs the process shows, each with its name box.
    std::vector<FileDialog> shownFileDialogs(const EditorSession& editor);
    // The path given to this dialog and accepted; false when the box did not take it, the dialog has no such
    // button or it stayed open.
    bool answerFileDialog(const FileDialog& dialog, const std::filesystem::path& path, const char* button);
    // The first dialog the process shows within the session's default timeout, answered; false when none came.
    bool answerFileDialog(const EditorSession& editor, const std::filesystem::path& path, const char* button);
}
