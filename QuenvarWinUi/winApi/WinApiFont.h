#pragma once

#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A GDI font made from the system's message font, with the face and size of the font unless it is
        // the default one.
        class QV_WINUI_API WinApiFont : public Font
        {
        public:
            ~WinApiFont() override;
            // Replaces (and releases) a font made before.
            bool load() override;
            void unload() override;
            HFONT getFontHandle() const { return _fontHandle; }

        private:
            HFONT _fontHandle = nullptr;
        };

    }
}
