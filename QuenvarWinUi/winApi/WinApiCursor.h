/*
 * Declares the Win32 cursor: a system code is chosen first, load turns it into a handle, and
 * activate and deactivate swap that handle with the cursor shown before. Until setSystemCursor has
 * been called, load refuses and returns false.
 */
#pragma once

#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A cursor of the system's set, loaded by its code.
        class QV_WINUI_API WinApiCursor : public Cursor
        {
        public:
            ~WinApiCursor() override;
            bool load() override;
            void unload() override;
            void activate() override;
            void deactivate() override;

            // The code in the form LoadCursorA takes (IDC_ARROW, IDC_IBEAM...).
            void setSystemCursor(LPCSTR code)
            {
                _systemCursorCode = code;
                _isSystemCursor = true;
            }
            bool isSystemCursor() const { return _isSystemCursor; }
            LPCSTR getSystemCursorCode() const { return _systemCursorCode; }
            HCURSOR getCursorHandle() const { return _cursorHandle; }

        private:
            HCURSOR _cursorHandle = nullptr;
            // Null until the first activate; SetCursor with null removes the cursor from the
            // screen.
            HCURSOR _previousCursor = nullptr;
            LPCSTR _systemCursorCode = nullptr;
            bool _isSystemCursor = false;
        };
    }
}
