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
            // Anti-aliased polygon outline (one pixel) or solid fill of the opaque colour.
            void drawPolygon(HDC dc, COLORREF color, const POINT* points, size_t count);
            void fillPolygon(HDC dc, COLORREF color, const POINT* points, size_t count);

            // One anti-aliased graphics object on a device context for many shapes: a paint that draws one per
            // row makes the object once, not once a shape. Draws nothing when the object cannot be made.
            class Canvas
            {
            public:
                explicit Canvas(HDC dc);
                Canvas(const Canvas&) = delete;
                Canvas& operator=(const Canvas&) = delete;
                ~Canvas();
                void drawPolygon(COLORREF color, const POINT* points, size_t count);
                void fillPolygon(COLORREF color, const POINT* points, size_t count);
                void drawLines(COLORREF color, float width, const POINT* ends, size_t lineCount);

            private:
                void* m_graphics = nullptr;
            };
        }
    }
}
