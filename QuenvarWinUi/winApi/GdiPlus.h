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
            // Anti-aliased opaque lines of the colour and width on the device context; ends come in pairs.
            void drawLines(HDC dc, COLORREF color, float width, const POINT* ends, size_t lineCount);
        }
    }
}
