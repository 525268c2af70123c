/*
 * Turns mouse moves into hover changes, with the caller owning the flag, so that a control
 * repaints on a change rather than on each move.
 */
#include <QuenvarWinUi/winApi/HoverTracking.h>

namespace qvWinUi
{
    namespace winApi
    {
        bool trackMouseLeave(HWND window, bool track)
        {
            TRACKMOUSEEVENT request = {};
            request.cbSize = sizeof(TRACKMOUSEEVENT);
            request.dwFlags = track ? TME_LEAVE : TME_CANCEL | TME_LEAVE;
            request.hwndTrack = window;
            request.dwHoverTime = HOVER_DEFAULT;
            return TrackMouseEvent(&request) != FALSE;
        }

        bool enterHover(HWND window, bool& hovered)
        {
            if (hovered)
                return false;
            // Win32 drops the request once it has posted WM_MOUSELEAVE, so each new entry asks
            // again.
            trackMouseLeave(window);
            hovered = true;
            return true;
        }

        bool followHover(HWND window, bool& hovered, bool inside)
        {
            if (inside)
                return enterHover(window, hovered);
            if (!hovered)
                return false;
            hovered = false;
            return true;
        }
    }
}
