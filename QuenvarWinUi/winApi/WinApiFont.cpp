/*
 * Creates and releases the GDI font behind a font resource. Loading starts from the system's
 * message font, so weight, character set and the other attributes come from there even when face
 * and height are replaced.
 */
#include <QuenvarWinUi/winApi/WinApiFont.h>

#include <algorithm>
#include <cstring>

namespace qvWinUi
{
    namespace winApi
    {
        WinApiFont::~WinApiFont() { unload(); }

        bool WinApiFont::load()
        {
            NONCLIENTMETRICSA metrics = {};
            metrics.cbSize = sizeof(NONCLIENTMETRICSA);
            SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICSA), &metrics, 0);
            LOGFONTA font = metrics.lfMessageFont;
            if (!_default)
            {
                font.lfHeight = LONG(_size);
                // LOGFONT holds 32 characters including the NUL, so a longer face name is cut to
                // 31.
                const size_t length = std::min<size_t>(_faceName.getSize(), LF_FACESIZE - 1);
                std::memcpy(font.lfFaceName, _faceName.getData(), length);
                font.lfFaceName[length] = '\0';
            }
            // Releases the old handle before the member is overwritten, which would otherwise leak
            // it.
            unload();
            _fontHandle = CreateFontIndirectA(&font);
            _readyForUse = _fontHandle != nullptr;
            return _readyForUse;
        }

        void WinApiFont::unload()
        {
            if (_fontHandle != nullptr)
                DeleteObject(_fontHandle);
            _fontHandle = nullptr;
            _readyForUse = false;
        }
    }
}
