/*
 * Loads the system progress bar as a child window or a pop-up, then sends label, enabled state and
 * visibility; its messages go to the shared default handling.
 */
#include <QuenvarWinUi/winApi/WinApiProgressBar.h>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiProgressBar::load()
        {
            if (_loaded)
                return;
            if (!createWindow(PROGRESS_CLASSA, "PROGRESS", WS_CHILD | WS_VISIBLE, POPUP_STYLE, parentWindow()))
                return;
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        LRESULT WinApiProgressBar::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            return passOn(hwnd, message, wParam, lParam);
        }
    }
}
