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
                BYTE channel(float value)
                {
                    const float scaled = value * 255.f + 0.5f;
                    if (!(scaled > 0.f))
                        return 0;
                    return scaled >= 255.f ? BYTE(255) : BYTE(scaled);
                }
            }

            COLORREF toColorRef(const Color& color)
            {
                return RGB(channel(color.getR()), channel(color.getG()), channel(color.getB()));
            }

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
                return native != nullptr ? native->getFontHandle() : nullptr;
            }

            void fillRect(HDC dc, const RECT& rect, COLORREF color)
            {
                HBRUSH brush = CreateSolidBrush(color);
                FillRect(dc, &rect, brush);
                DeleteObject(brush);
            }
        }
    }
}
