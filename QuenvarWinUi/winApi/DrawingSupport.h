#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Theme.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    class Component;

    namespace winApi
    {
        // The drawing conventions every owner-drawn control of the back-end shares.
        namespace drawing
        {
            // Each channel times 255 plus one half, capped at 255.
            QV_WINUI_API COLORREF toColorRef(const Color& color);
            // The component's theme colours, else the active theme's; opaque blacks without either.
            QV_WINUI_API ThemeColors themeColorsOf(Component* component);
            // The component's font, else its system's default font; null when neither is loaded.
            QV_WINUI_API HFONT fontOf(Component* component);
            // Prepares text drawing on the device context: the component's font (fontOf), a transparent
            // background and the colour.
            QV_WINUI_API void selectTextStyle(HDC dc, Component* component, COLORREF color);
            QV_WINUI_API void fillRect(HDC dc, const RECT& rect, COLORREF color);

            // A disabled control's text: red, green and blue halved (doubled when any exceeds 2).
            QV_WINUI_API Color halfIntensity(const Color& color);
            // Each of red, green and blue times 0.88 plus 0.12: a hovered or pressed shade.
            QV_WINUI_API Color lighter(const Color& color);
            // Each of red, green and blue times keep, plus 1 - keep when all are at most 0.5: dark colours
            // lighten, light ones darken.
            QV_WINUI_API Color menuShade(const Color& color, float keep);

            // background at depth max(z-depth - 1, 0): the fill behind a control.
            QV_WINUI_API COLORREF backgroundShade(Component* component);
            // The theme's background at a depth.
            QV_WINUI_API COLORREF backgroundAt(Component* component, uint32_t depth);
            // The system's default font; null when it is not loaded.
            QV_WINUI_API HFONT defaultFontOf(Component* component);
            // Size of a text in the font, measured on the screen without prefix processing.
            QV_WINUI_API SIZE measureText(HFONT font, const char* text, size_t length);
            QV_WINUI_API SIZE measureText(HFONT font, const qvMemory::StringView& text);
            // Fills and outlines with the stock DC brush and pen.
            QV_WINUI_API void fillWithDcBrush(HDC dc, const RECT& rect, COLORREF color);
            QV_WINUI_API void roundRectWithDcObjects(HDC dc, const RECT& rect, COLORREF brush, COLORREF pen, int corner);

            // A memory surface kept between the paints of one window: making and freeing a bitmap the size of
            // the window is most of a small paint's cost under Wine.
            class QV_WINUI_API PaintBuffer
            {
            public:
                PaintBuffer() = default;
                PaintBuffer(const PaintBuffer&) = delete;
                PaintBuffer& operator=(const PaintBuffer&) = delete;
                ~PaintBuffer() { release(); }
                // The surface for a target of the size, made again when the size changed; null when it cannot
                // be made.
                HDC surfaceFor(HDC target, int width, int height);
                void release();

            private:
                HDC m_dc = nullptr;
                HBITMAP m_bitmap = nullptr;
                HGDIOBJ m_previousBitmap = nullptr;
                int m_width = 0;
                int m_height = 0;
            };

            // The surface a paint routine draws on: the given device context or BeginPaint's, through an
            // off-screen bitmap of the client size when buffered, copied over the client area at the end.
            class QV_WINUI_API PaintTarget
            {
            public:
                PaintTarget(HWND window, HDC given, bool buffered = true);
                // Draws on the kept surface, which outlives the paint.
                PaintTarget(HWND window, HDC given, PaintBuffer& kept);
                PaintTarget(const PaintTarget&) = delete;
                PaintTarget& operator=(const PaintTarget&) = delete;
                ~PaintTarget();
                HDC dc() const { return m_memory != nullptr ? m_memory : m_target; }
                const RECT& client() const { return m_client; }
                // What the window asked to be painted: BeginPaint's rectangle, or the whole client area when
                // the device context was given.
                const RECT& updated() const { return m_begun ? m_paint.rcPaint : m_client; }

            private:
                HWND m_window;
                HDC m_target;
                void begin(HWND window);
                // Draws on the buffer's surface for the client size; on the target itself when the client area
                // is empty or the surface cannot be made.
                void drawThrough(PaintBuffer& buffer);

                HDC m_memory = nullptr;
                // The surface of a buffered paint without a kept one, freed when the paint ends.
                PaintBuffer m_ownBuffer;
                RECT m_client = {0, 0, 0, 0};
                PAINTSTRUCT m_paint = {};
                bool m_begun = false;
            };
        }
    }
}
