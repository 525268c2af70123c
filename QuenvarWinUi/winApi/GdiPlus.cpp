#include <QuenvarWinUi/winApi/GdiPlus.h>

#include <objidl.h>
#include <gdiplus.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace gdiplus
        {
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

            void drawLines(HDC dc, COLORREF color, float width, const POINT* ends, size_t lineCount)
            {
                using namespace Gdiplus::DllExports;
                Gdiplus::GpGraphics* graphics = nullptr;
                if (GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok)
                    return;
                GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
                const Gdiplus::ARGB argb =
                    0xFF000000u | (Gdiplus::ARGB(GetRValue(color)) << 16) | (Gdiplus::ARGB(GetGValue(color)) << 8) |
                    Gdiplus::ARGB(GetBValue(color));
                Gdiplus::GpPen* pen = nullptr;
                if (GdipCreatePen1(argb, width, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok)
                {
                    for (size_t i = 0; i < lineCount; ++i)
                        GdipDrawLineI(graphics, pen, ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x,
                                      ends[2 * i + 1].y);
                    GdipDeletePen(pen);
                }
                GdipDeleteGraphics(graphics);
            }
        }
    }
}
