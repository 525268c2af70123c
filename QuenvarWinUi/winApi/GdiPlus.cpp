/*
 * Draws anti-aliased lines and polygons through the GDI+ flat functions and starts and stops the
 * library. The free drawing functions each build a temporary Canvas, which lives until the end of
 * the statement, and forward to its method of the same name. A Canvas holds one graphics object
 * that its methods share, while the pen or brush is made and deleted within each call. Library
 * calls that fail while drawing are not reported to the caller.
 */
#include <QuenvarWinUi/winApi/GdiPlus.h>

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        namespace gdiplus
        {
            // GDI+ has to be running before a Canvas is made. The token filled in here must be
            // kept and handed to shutdown after the last Canvas is gone.
            bool startup(ULONG_PTR& token)
            {
                Gdiplus::GdiplusStartupInput input;
                input.GdiplusVersion = 1;
                input.DebugEventCallback = nullptr;
                input.SuppressBackgroundThread = FALSE;
                input.SuppressExternalCodecs = FALSE;
                return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
            }

            void shutdown(ULONG_PTR token) { Gdiplus::GdiplusShutdown(token); }

            namespace
            {
                // COLORREF keeps red in its lowest byte and ARGB keeps blue there, so the channels
                // are placed one by one. RGB(255, 128, 0), which is 0x000080FF, becomes
                // 0xFFFF8000.
                Gdiplus::ARGB opaqueArgb(COLORREF color)
                {
                    return 0xFF000000u | (Gdiplus::ARGB(GetRValue(color)) << 16) |
                           (Gdiplus::ARGB(GetGValue(color)) << 8) | Gdiplus::ARGB(GetBValue(color));
                }

                // Copies the corners because the GDI+ integer calls take Point, a separate type
                // from the Win32 POINT.
                std::vector<Gdiplus::Point> pointsOf(const POINT* points, size_t count)
                {
                    std::vector<Gdiplus::Point> converted;
                    for (size_t i = 0; i < count; ++i)
                        converted.emplace_back(points[i].x, points[i].y);
                    return converted;
                }
            }

            void drawPolygon(HDC dc, COLORREF color, const POINT* points, size_t count)
            {
                Canvas(dc).drawPolygon(color, points, count);
            }

            void fillPolygon(HDC dc, COLORREF color, const POINT* points, size_t count)
            {
                Canvas(dc).fillPolygon(color, points, count);
            }

            Canvas::Canvas(HDC dc)
            {
                Gdiplus::GpGraphics* graphics = nullptr;
                // On failure m_graphics stays null, which the drawing methods test before they do
                // anything.
                if (Gdiplus::DllExports::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok)
                    return;
                Gdiplus::DllExports::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
                m_graphics = graphics;
            }

            Canvas::~Canvas()
            {
                // Deleting the graphics object ends its use of the device context, which stays
                // with the caller.
                if (m_graphics != nullptr)
                    Gdiplus::DllExports::GdipDeleteGraphics(static_cast<Gdiplus::GpGraphics*>(m_graphics));
            }

            void Canvas::drawPolygon(COLORREF color, const POINT* points, size_t count)
            {
                using namespace Gdiplus::DllExports;
                auto* graphics = static_cast<Gdiplus::GpGraphics*>(m_graphics);
                Gdiplus::GpPen* pen = nullptr;
                // The graphics test comes first, so no pen is created, and none needs deleting,
                // when there is nothing to draw on.
                if (graphics == nullptr ||
                    GdipCreatePen1(opaqueArgb(color), 1.f, Gdiplus::UnitWorld, &pen) != Gdiplus::Ok)
                    return;
                const std::vector<Gdiplus::Point> corners = pointsOf(points, count);
                GdipDrawPolygonI(graphics, pen, corners.data(), INT(corners.size()));
                GdipDeletePen(pen);
            }

            void Canvas::fillPolygon(COLORREF color, const POINT* points, size_t count)
            {
                using namespace Gdiplus::DllExports;
                auto* graphics = static_cast<Gdiplus::GpGraphics*>(m_graphics);
                Gdiplus::GpSolidFill* brush = nullptr;
                if (graphics == nullptr || GdipCreateSolidFill(opaqueArgb(color), &brush) != Gdiplus::Ok)
                    return;
                const std::vector<Gdiplus::Point> corners = pointsOf(points, count);
                // With the alternate rule, an area that a self-crossing outline encloses twice
                // stays unfilled.
                GdipFillPolygonI(graphics, brush, corners.data(), INT(corners.size()), Gdiplus::FillModeAlternate);
                GdipDeleteBrush(brush);
            }

            void drawLines(HDC dc, COLORREF color, float width, const POINT* ends, size_t lineCount)
            {
                Canvas(dc).drawLines(color, width, ends, lineCount);
            }

            void Canvas::drawLines(COLORREF color, float width, const POINT* ends, size_t lineCount)
            {
                using namespace Gdiplus::DllExports;
                auto* graphics = static_cast<Gdiplus::GpGraphics*>(m_graphics);
                Gdiplus::GpPen* pen = nullptr;
                if (graphics == nullptr ||
                    GdipCreatePen1(opaqueArgb(color), width, Gdiplus::UnitWorld, &pen) != Gdiplus::Ok)
                    return;
                // Line i runs from ends[2i] to ends[2i + 1], so ends must hold twice lineCount
                // points: two lines read ends[0] to ends[3].
                for (size_t i = 0; i < lineCount; ++i)
                    GdipDrawLineI(graphics, pen, ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y);
                GdipDeletePen(pen);
            }
        }
    }
}
