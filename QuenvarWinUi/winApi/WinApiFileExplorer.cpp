/*
 * Builds the Win32 common-dialog structure from the explorer's filters and folder, runs the open
 * or save dialog with it and returns the chosen path. showDialog supplies the file buffer and
 * describeDialog fills the structure. That structure only points at the filter text, default
 * extension and start folder, which live in the explorer, so these must stay unchanged until the
 * dialog closes.
 */
#include <QuenvarWinUi/winApi/WinApiFileExplorer.h>

#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>

#include <cstring>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            void append(std::string& text, const qvMemory::String& part) { text.append(part.getData(), part.getSize()); }
        }

        OPENFILENAMEA WinApiFileExplorer::describeDialog(bool save, char* fileBuffer)
        {
            // The previous call's buffer is released here, so a structure returned earlier must
            // not be used after a new call.
            delete[] _dialogFilterBuffer;
            _dialogFilterBuffer = nullptr;
            // Label (*.ext), NUL, *.ext, NUL per filter; then the catch-all and the list's final NUL.
            std::string filter;
            for (const FileFilter& entry : _filters)
            {
                append(filter, entry.label);
                filter += " (*.";
                append(filter, entry.extension);
                filter += ')';
                filter += '\0';
                filter += "*.";
                append(filter, entry.extension);
                filter += '\0';
            }
            // The length is passed explicitly because the literal holds NULs that would end a
            // plain C string early. For one filter labelled Images with extension png, the entry
            // takes 21 bytes and this tail another 21, giving 42.
            filter.append("All Files (*.*)\0*.*\0\0", 21);
            _dialogFilterSize = filter.size();
            _dialogFilterBuffer = new char[filter.size()];
            std::memcpy(_dialogFilterBuffer, filter.data(), filter.size());

            // The dialog reads this buffer as the initial file name, and showDialog passes it
            // uninitialised, so it has to be emptied first.
            fileBuffer[0] = '\0';
            OPENFILENAMEA dialog = {};
            dialog.lStructSize = sizeof(OPENFILENAMEA);
            dialog.hwndOwner = _parentComponent != nullptr ? getComponentHwnd(_parentComponent) : nullptr;
            dialog.lpstrFilter = _dialogFilterBuffer;
            dialog.lpstrFile = fileBuffer;
            dialog.nMaxFile = MAX_PATH;
            dialog.lpstrInitialDir = _currentDir.getSize() > 0 ? _currentDir.getData() : nullptr;
            dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
            _defaultExtension.clear();
            if (!_filters.empty())
            {
                append(_defaultExtension, _filters.front().extension);
                // Cuts at the first separator or wildcard: "png;*.jpg" gives "png", while "*"
                // gives an empty string and therefore no default extension.
                _defaultExtension = _defaultExtension.substr(0, _defaultExtension.find_first_of(";*"));
            }
            dialog.lpstrDefExt = _defaultExtension.empty() ? nullptr : _defaultExtension.c_str();
            // Only a file to open must exist already: saving names a new one.
            if (!save)
                dialog.Flags |= OFN_FILEMUSTEXIST;
            return dialog;
        }

        qvMemory::String WinApiFileExplorer::showDialog(bool save)
        {
            char file[MAX_PATH];
            OPENFILENAMEA dialog = describeDialog(save, file);
            const BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
            // Cancelling and a dialog error both give an empty string, and the start folder stays
            // as it was.
            if (!chosen)
                return qvMemory::String();
            const std::string result(file);
            if (_followSelfDir)
            {
                // Keeps the part before the last backslash as the next start folder:
                // "C:\docs\a.txt" leaves "C:\docs".
                const size_t slash = result.rfind('\\');
                const std::string folder = slash == std::string::npos ? result : result.substr(0, slash);
                _currentDir = qvMemory::String(folder.c_str(), folder.size());
            }
            return qvMemory::String(result.c_str(), result.size());
        }
    }
}
