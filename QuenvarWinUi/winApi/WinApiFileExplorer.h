#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <commdlg.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        // Runs the system's modal open or save dialog with the explorer's filters and start folder.
        class QV_WINUI_API WinApiFileExplorer : public FileExplorer
        {
        public:
            explicit WinApiFileExplorer(MainSystem* system) : FileExplorer(system) {}
            ~WinApiFileExplorer() override { _loaded = false; }
            // No window: loading only sets the flag.
            void load() override { _loaded = true; }
            void unload() override { _loaded = false; }
            qvMemory::String showDialog(bool save) override;

            // The dialog's description: builds the filter text into the explorer's buffer and points the
            // structure at it and at the file buffer (at least MAX_PATH bytes).
            OPENFILENAMEA describeDialog(bool save, char* fileBuffer);
            // Bytes of the filter text, final NUL included.
            size_t getDialogFilterSize() const { return _dialogFilterSize; }
            const char* getDialogFilter() const { return _dialogFilterBuffer; }

        private:
            size_t _dialogFilterSize = 0;
            // The first filter's first extension: a name typed without one gets it before the dialog checks
            // whether the file exists, so that the overwrite prompt sees the file that will be written.
            std::string _defaultExtension;
        };
    }
}
