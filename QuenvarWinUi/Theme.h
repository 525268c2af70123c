/*
 * Holds a theme as plain data: a name and its colours, with no drawing or notification.
 */
#pragma once

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    struct ThemeColors
    {
        // Shaded by depth for nested components.
        Color background;
        // Hovered or selected items.
        Color highlight;
        Color accentDark;
        Color accentLight;
        Color text;
    };

    class QV_WINUI_API Theme
    {
    public:
        qvMemory::StringView getName() const { return _name; }
        void setName(const qvMemory::StringView& name) { _name = name; }
        const ThemeColors& getColors() const { return _colors; }
        // Writing through this reference redraws nothing; calling ThemeManager::setActiveTheme
        // does, even with the theme that is already active.
        ThemeColors& getColors() { return _colors; }

    private:
        qvMemory::String _name;
        ThemeColors _colors;
    };
}
