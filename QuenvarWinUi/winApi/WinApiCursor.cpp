/*
 * Loads a system cursor by its code and swaps it in and out. load fills the handle, activate shows
 * it and remembers the cursor it replaced, and deactivate puts that one back, so the calls run in
 * that order.
 */
#include <QuenvarWinUi/winApi/WinApiCursor.h>

#include <QuenvarWinUi/LogManager.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            void logCursor(const std::string& message)
            {
                if (LogManager* logManager = LogManager::getInstanceIfExisting())
                    logManager->log(message.c_str(), "WinApiCursor");
            }
        }

        WinApiCursor::~WinApiCursor() { unload(); }

        bool WinApiCursor::load()
        {
            if (!_isSystemCursor)
            {
                logCursor("Loading non system cursor which is not supported yet (" +
                          std::string(_name.getData(), _name.getSize()) + "). Aborting.");
                return false;
            }
            unload();
            _cursorHandle = LoadCursorA(nullptr, _systemCursorCode);
            if (_cursorHandle != nullptr)
                return true;
            // Read at once, as later calls, logging included, can overwrite the thread's last
            // error.
            const DWORD error = GetLastError();
            // The code is a number carried in a pointer, so it prints as an integer: IDC_ARROW
            // gives 32512.
            logCursor("Failed to load system defined cursor with code '" +
                      std::to_string(reinterpret_cast<uintptr_t>(_systemCursorCode)) +
                      "'. Error code returned by system : " + std::to_string(error));
            return false;
        }

        void WinApiCursor::unload()
        {
            // System cursors are shared: DestroyCursor leaves them alive and only drops the handle here.
            if (_cursorHandle != nullptr)
                DestroyCursor(_cursorHandle);
            _cursorHandle = nullptr;
        }

        // Activating twice in a row would save this cursor as its own predecessor, so pair each
        // call with deactivate.
        void WinApiCursor::activate() { _previousCursor = SetCursor(_cursorHandle); }

        void WinApiCursor::deactivate() { SetCursor(_previousCursor); }
    }
}
