#pragma once

#include <QuenvarWinUi/winApi/WinApiHeaders.h>

// The few GDI+ flat calls the back-end makes, behind plain functions so that the GDI+ headers stay in one
// source file.
namespace qvWinUi
{
    namespace winApi
    {
        namespace gdiplus
        {
            bool startup(ULONG_PTR& token);
            void shutdown(ULONG_PTR token);
            // Anti-aliased one-pixel lines in the colour on the device context.
            void drawLines(HDC dc, COLORREF color, const POINT* ends, size_t lineCount);
        }
    }
}
