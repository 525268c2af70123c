/*
 * Runs a rich edit control as a themed native window: load creates it once, then gives it font,
 * colours, label, enabled state and visibility in that order. Each paint applies the theme colours
 * again, so a change of theme is taken up at the next one. The label doubles as a copy of the
 * text, refreshed from the window on reading and returned as it stands when there is no window.
 */
#include <QuenvarWinUi/winApi/WinApiMultiLineEdit.h>

#include <QuenvarWinUi/winApi/DrawingSupport.h>

#include <algorithm>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiMultiLineEdit::load()
        {
            if (_loaded)
                return;
            const DWORD childStyle =
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
            if (!createWindow("RICHEDIT50W", "MultiLine", childStyle, POPUP_STYLE, parentWindow()))
                return;
            // Always the default font, whatever the component's own.
            SendMessageA(_hwnd, WM_SETFONT, WPARAM(drawing::defaultFontOf(this)), 0);
            applyColours();
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiMultiLineEdit::applyColours()
        {
            const ThemeColors colors = drawing::themeColorsOf(this);
            const uint32_t depth = getZDepth();
            // The background is taken two depth levels down and stops at 0, since the unsigned
            // subtraction would wrap: depth 5 gives 3, depth 1 gives 0.
            SendMessageA(_hwnd, EM_SETBKGNDCOLOR, 0,
                         LPARAM(drawing::backgroundAt(this, depth > 2 ? depth - 2 : 0)));
            CHARFORMATA format = {};
            format.cbSize = sizeof(CHARFORMATA);
            format.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
            format.crTextColor = drawing::toColorRef(colors.text);
            SendMessageA(_hwnd, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
        }

        qvMemory::StringView WinApiMultiLineEdit::getText()
        {
            if (_hwnd == nullptr)
                return _label;
            const LRESULT length = SendMessageA(_hwnd, WM_GETTEXTLENGTH, 0, 0);
            // One extra byte holds the terminator: length 5 gives a buffer of 6, and WM_GETTEXT
            // returns 5 without it. A negative result counts as empty text.
            std::string text(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
            const LRESULT copied = SendMessageA(_hwnd, WM_GETTEXT, WPARAM(text.size()), LPARAM(&text[0]));
            _label = qvMemory::String(text.data(), size_t(std::max<LRESULT>(copied, 0)));
            return _label;
        }

        LRESULT WinApiMultiLineEdit::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_PAINT:
                applyColours();
                return callPreviousProcedure(message, wParam, lParam);
            case WM_CLOSE:
                destroyWindow();
                return 0;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }
    }
}
