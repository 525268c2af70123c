/*
 * Supplies the colours, fonts and GDI operations that controls use to paint themselves. Themes and
 * fonts are looked up on the component first, then on its system, and end in a default or null.
 * Painting can go through a memory surface: PaintTarget opens the paint, borrows a surface from a
 * PaintBuffer and copies it to the window when it is destroyed. A buffer kept by the caller spares
 * creating the surface again while the window size stays the same.
 */
#include <QuenvarWinUi/winApi/DrawingSupport.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/ThemeManager.h>
#include <QuenvarWinUi/winApi/WinApiFont.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace drawing
        {
            namespace
            {
                // Rounds to the nearest step, so 0.5 gives 128, and limits the result to 0..255.
                BYTE channel(float value)
                {
                    const float scaled = value * 255.f + 0.5f;
                    // Written as a negation so that NaN also ends up as 0 instead of reaching the
                    // cast to BYTE.
                    if (!(scaled > 0.f))
                        return 0;
                    return scaled >= 255.f ? BYTE(255) : BYTE(scaled);
                }
            }

            // A COLORREF has no alpha, so the colour's own is dropped.
            COLORREF toColorRef(const Color& color)
            {
                return RGB(channel(color.getR()), channel(color.getG()), channel(color.getB()));
            }

            // A theme set on the component wins over the active one. The colours are returned by
            // value, so a later change to the theme does not reach them.
            ThemeColors themeColorsOf(Component* component)
            {
                if (component->getTheme() != nullptr)
                    return component->getTheme()->getColors();
                MainSystem* system = component->getParentSystem();
                ThemeManager* themes = system != nullptr ? system->getThemeManager() : nullptr;
                if (themes != nullptr && themes->getActiveTheme() != nullptr)
                    return themes->getActiveTheme()->getColors();
                return ThemeColors();
            }

            HFONT fontOf(Component* component)
            {
                Font* font = component->getFont();
                if (font == nullptr)
                {
                    MainSystem* system = component->getParentSystem();
                    FontManager* fonts = system != nullptr ? system->getFontManager() : nullptr;
                    font = fonts != nullptr ? fonts->getDefaultFont() : nullptr;
                }
                const WinApiFont* native = dynamic_cast<const WinApiFont*>(font);
                // The cast gives null both for a missing font and for one that is not a
                // WinApiFont; callers then keep the font the DC already has.
                return native != nullptr ? native->getFontHandle() : nullptr;
            }

            // The font, background mode and text colour stay set in the DC afterwards, and the
            // previous font is not handed back.
            void selectTextStyle(HDC dc, Component* component, COLORREF color)
            {
                if (HFONT font = fontOf(component))
                    SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, color);
            }

            void fillRect(HDC dc, const RECT& rect, COLORREF color)
            {
                HBRUSH brush = CreateSolidBrush(color);
                FillRect(dc, &rect, brush);
                // The brush belongs to this call; without the deletion each fill would leak a GDI
                // object.
                DeleteObject(brush);
            }

            Color halfIntensity(const Color& color)
            {
                const bool bright = color.getR() > 2.f || color.getG() > 2.f || color.getB() > 2.f;
                const float factor = bright ? 2.f : 0.5f;
                return Color(color.getR() * factor, color.getG() * factor, color.getB() * factor, color.getA());
            }

            // Blends 12% of white into the colour: 0.5 becomes 0.56, and 1 stays 1.
            Color lighter(const Color& color)
            {
                return Color(color.getR() * 0.88f + 0.12f, color.getG() * 0.88f + 0.12f, color.getB() * 0.88f + 0.12f,
                             color.getA());
            }

            // Dark colours are raised and others lowered, so the shade stands out from either.
            // With keep at 0.9, a grey of 0.2 becomes 0.28 and one of 0.8 becomes 0.72. A single
            // channel above 0.5 is enough to count as not dark.
            Color menuShade(const Color& color, float keep)
            {
                const bool dark = color.getR() <= 0.5f && color.getG() <= 0.5f && color.getB() <= 0.5f;
                const float offset = dark ? 1.f - keep : 0.f;
                return Color(color.getR() * keep + offset, color.getG() * keep + offset, color.getB() * keep + offset,
                             color.getA());
            }

            COLORREF backgroundAt(Component* component, uint32_t depth)
            {
                return toColorRef(themeColorsOf(component).background.getColorForDepth(depth));
            }

            COLORREF backgroundShade(Component* component)
            {
                const uint32_t depth = component->getZDepth();
                // Uses the shade one level up. Depth is unsigned, so 0 has to stay 0 instead of
                // wrapping round.
                return backgroundAt(component, depth > 0 ? depth - 1 : 0);
            }

            // Skips the component's own font, unlike fontOf.
            HFONT defaultFontOf(Component* component)
            {
                MainSystem* system = component->getParentSystem();
                FontManager* fonts = system != nullptr ? system->getFontManager() : nullptr;
                const WinApiFont* font =
                    fonts != nullptr ? dynamic_cast<const WinApiFont*>(fonts->getDefaultFont()) : nullptr;
                return font != nullptr ? font->getFontHandle() : nullptr;
            }

            SIZE measureText(HFONT font, const char* text, size_t length)
            {
                if (length == 0)
                    return {0, 0};
                HDC screen = GetDC(nullptr);
                HGDIOBJ previous = font != nullptr ? SelectObject(screen, font) : nullptr;
                RECT rect = {0, 0, 0, 0};
                // DT_CALCRECT draws nothing and only extends the rectangle, which starts at zero,
                // so its right and bottom are the size. DT_NOPREFIX counts an ampersand as an
                // ordinary character. The length is passed, so the text needs no terminator.
                DrawTextA(screen, text, int(length), &rect, DT_CALCRECT | DT_NOPREFIX);
                // The font must leave the DC before the release, as its owner may delete it later.
                if (previous != nullptr)
                    SelectObject(screen, previous);
                ReleaseDC(nullptr, screen);
                return {rect.right, rect.bottom};
            }

            SIZE measureText(HFONT font, const qvMemory::StringView& text)
            {
                return measureText(font, text.getData(), text.getSize());
            }

            // The stock brush takes its colour from the DC, so nothing is created or deleted here.
            // The former brush is put back, but the DC brush colour remains changed.
            void fillWithDcBrush(HDC dc, const RECT& rect, COLORREF color)
            {
                HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
                SetDCBrushColor(dc, color);
                FillRect(dc, &rect, HBRUSH(GetStockObject(DC_BRUSH)));
                SelectObject(dc, previous);
            }

            void roundRectWithDcObjects(HDC dc, const RECT& rect, COLORREF brush, COLORREF pen, int corner)
            {
                HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
                HGDIOBJ previousPen = SelectObject(dc, GetStockObject(DC_PEN));
                SetDCBrushColor(dc, brush);
                SetDCPenColor(dc, pen);
                // The corner value is the full width and height of the ellipse, so 8 gives a
                // radius of 4.
                RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
                SelectObject(dc, previousPen);
                SelectObject(dc, previousBrush);
            }

            // A surface that is reused still shows the previous painting, so the caller has to
            // cover the whole area again.
            HDC PaintBuffer::surfaceFor(HDC target, int width, int height)
            {
                if (m_dc != nullptr && m_width == width && m_height == height)
                    return m_dc;
                release();
                m_dc = CreateCompatibleDC(target);
                // The bitmap is made for the target, not for m_dc: a new memory DC holds a
                // monochrome bitmap, and a bitmap compatible with it would be monochrome too.
                m_bitmap = m_dc != nullptr ? CreateCompatibleBitmap(target, width, height) : nullptr;
                if (m_bitmap == nullptr)
                {
                    // Frees a DC that was created without its bitmap and resets the size, so the
                    // next call tries again.
                    release();
                    return nullptr;
                }
                m_previousBitmap = SelectObject(m_dc, m_bitmap);
                m_width = width;
                m_height = height;
                return m_dc;
            }

            // The original bitmap goes back first, because a bitmap should not be deleted while it
            // is selected into a DC. All members are cleared, so calling this again does nothing.
            void PaintBuffer::release()
            {
                if (m_dc != nullptr && m_previousBitmap != nullptr)
                    SelectObject(m_dc, m_previousBitmap);
                if (m_bitmap != nullptr)
                    DeleteObject(m_bitmap);
                if (m_dc != nullptr)
                    DeleteDC(m_dc);
                m_dc = nullptr;
                m_bitmap = nullptr;
                m_previousBitmap = nullptr;
                m_width = 0;
                m_height = 0;
            }

            void PaintTarget::begin(HWND window)
            {
                // A DC supplied by the caller is used as it is, and m_begun then stays false so
                // that the destructor does not end a paint it never began.
                if (m_target == nullptr)
                {
                    m_target = BeginPaint(window, &m_paint);
                    m_begun = true;
                }
                GetClientRect(window, &m_client);
            }

            void PaintTarget::drawThrough(PaintBuffer& buffer)
            {
                // An empty client area, as in a minimised window, gets no surface. If none can be
                // created, m_memory is null and the destructor copies nothing.
                if (m_target != nullptr && m_client.right > 0 && m_client.bottom > 0)
                    m_memory = buffer.surfaceFor(m_target, m_client.right, m_client.bottom);
            }

            PaintTarget::PaintTarget(HWND window, HDC given, bool buffered) : m_window(window), m_target(given)
            {
                begin(window);
                if (buffered)
                    drawThrough(m_ownBuffer);
            }

            // The kept buffer must outlive this object, which draws through it but does not
            // release it.
            PaintTarget::PaintTarget(HWND window, HDC given, PaintBuffer& kept) : m_window(window), m_target(given)
            {
                begin(window);
                drawThrough(kept);
            }

            PaintTarget::~PaintTarget()
            {
                if (m_memory != nullptr)
                {
                    // The copy has to come before EndPaint, which gives up the DC it writes to,
                    // and before the surface is released.
                    BitBlt(m_target, m_client.left, m_client.top, m_client.right - m_client.left,
                           m_client.bottom - m_client.top, m_memory, 0, 0, SRCCOPY);
                }
                m_ownBuffer.release();
                if (m_begun)
                    EndPaint(m_window, &m_paint);
            }
        }
    }
}
