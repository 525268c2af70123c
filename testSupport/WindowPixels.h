#pragma once

// Windows only: what a window's device context holds at a point, for the checks of a window that paints what
// a render context handed to it.

#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

namespace qvTestSupport
{
    inline COLORREF windowPixel(HWND window, int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF shown = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return shown;
    }

    // Whether the window holds the colour (red, green, blue) within the tolerance per channel at each point;
    // the first point that does not, with what it holds, when not.
    inline ::testing::AssertionResult windowShows(HWND window, std::initializer_list<POINT> points,
                                                  const int (&colour)[3], int tolerance)
    {
        for (const POINT& at : points)
        {
            const COLORREF shown = windowPixel(window, at.x, at.y);
            const int channels[3] = {GetRValue(shown), GetGValue(shown), GetBValue(shown)};
            for (int c = 0; c < 3; ++c)
                if (shown == CLR_INVALID || std::abs(channels[c] - colour[c]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "at " << at.x << ", " << at.y << " the window holds " << channels[0] << " " << channels[1]
                           << " " << channels[2] << ", not " << colour[0] << " " << colour[1] << " " << colour[2];
        }
        return ::testing::AssertionSuccess();
    }
}
