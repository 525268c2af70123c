/*
 * Paints the kept log lines over a rich-edit window and scrolls them with its own bars. addLine()
 * and clear() change the line store of the LogWin base first, then adjust the vertical bar and
 * repaint; paint() joins the lines inside the bar's current range and draws them in one go.
 * _lineHeight converts between lines and pixels throughout, so it has to be measured before the
 * bars are created and again after a font change.
 */
#include <QuenvarWinUi/winApi/WinApiLogWin.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>

#include <algorithm>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        WinApiLogWin::~WinApiLogWin() { unload(); }

        // Accepts null, because the bars exist only between load() and unload().
        bool WinApiLogWin::shown(const WinApiScrollBar* scrollBar) { return scrollBar != nullptr && scrollBar->isShown(); }

        // A visible vertical bar takes 16 off the width: 300 leaves 284 for the layout.
        float WinApiLogWin::getLayoutAllowedWidth() { return shown(_scrollBar) ? _area.width - 16.f : _area.width; }

        float WinApiLogWin::getLayoutAllowedHeight()
        {
            return shown(_horizontalScrollBar) ? _area.height - 16.f : _area.height;
        }

        const ScrollBar* WinApiLogWin::getVerticalScrollBar() const { return _scrollBar; }

        void WinApiLogWin::measureLines()
        {
            // Measured even before loading. load() calls this before it creates the bars, hence
            // the null checks below.
            _lineHeight = uint32_t(drawing::measureText(drawing::fontOf(this), "A", 1).cy);
            if (!_loaded)
                return;
            if (_scrollBar != nullptr)
            {
                _scrollBar->setScrollStep(float(_lineHeight));
                // The content height depends on the new line height, so the range is computed
                // again.
                placeScrollBar();
                updateScrollRange();
            }
            if (_horizontalScrollBar != nullptr)
                _horizontalScrollBar->setScrollStep(float(_lineHeight));
            invalidate();
        }

        void WinApiLogWin::placeScrollBar()
        {
            // Needs an existing bar, which the callers ensure. The left edge stays at 1 or more: a
            // width of 10 gives 1 and not -6.
            _scrollBar->setAreaInParent(qvMaths::Rectangle(std::max(_area.width - 16.f, 1.f), 0.f, 16.f, _area.height));
        }

        void WinApiLogWin::updateScrollRange()
        {
            // In pixels: 50 lines of 16 make 800. At a height of 600 the bar shows, with 600 as
            // its active range; at 800 it is hidden.
            const int content = int(getLineCount() * _lineHeight);
            _scrollBar->setMax(content);
            _scrollBar->setVisibility(content > int(_area.height));
            _scrollBar->setActiveRange(int(_area.height));
        }

        void WinApiLogWin::setFont(Font* font)
        {
            storeFont(font);
            measureLines();
        }

        void WinApiLogWin::load()
        {
            if (_loaded)
                return;
            // This window class comes from the system's rich edit library, which must be loaded in
            // the process before, or the creation fails.
            if (!createWindow("RICHEDIT50W", "", WS_CHILD | WS_VISIBLE | ES_READONLY, POPUP_STYLE, parentWindow()))
                return;
            measureLines();
            // paint() picks the lines by this bar's position, so its changes repaint the log; the
            // horizontal bar gets no callback.
            _scrollBar = WinApiScrollBar::createChild(this, float(_lineHeight), [this](ScrollBar*) { invalidate(); });
            _horizontalScrollBar = WinApiScrollBar::createChild(this, float(_lineHeight), nullptr);
            _horizontalScrollBar->setVisibility(false);
            // Keeps the bar hidden when it is loaded later, too.
            _horizontalScrollBar->setVisibleOnLoad(false);
            placeScrollBar();
            updateScrollRange();
            // Lines may have been added before loading, so the log opens at the newest one.
            _scrollBar->scrollToMax();
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiLogWin::unload()
        {
            // The window goes first: messages that arrive during its destruction still find the
            // bar objects alive.
            destroyWindow();
            delete _scrollBar;
            _scrollBar = nullptr;
            delete _horizontalScrollBar;
            _horizontalScrollBar = nullptr;
        }

        void WinApiLogWin::addLine(const qvMemory::StringView& text)
        {
            // The line is stored even before loading; load() then sets the range from all kept
            // lines.
            LogWin::addLine(text);
            if (!_loaded)
                return;
            updateScrollRange();
            // Must follow the new range, or it would stop at the old end. It also pulls a reader
            // who had scrolled up back to the newest line.
            _scrollBar->scrollToMax();
            invalidate();
        }

        // The lines are painted, never given to the edit control: a text query gets them from here, oldest
        // first, one per line, so that other programs (accessibility tools, test drivers) can read the log.
        LRESULT WinApiLogWin::answerTextQuery(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            std::string text;
            for (uint32_t i = 0; i < getLineCount(); ++i)
            {
                const qvMemory::StringView line = getLine(i);
                text.append(line.getData(), line.getSize());
                text += "\r\n";
            }
            // The reply must match the window's character type: UTF-16 for a Unicode window, the
            // stored bytes otherwise.
            const bool wide = IsWindowUnicode(hwnd) != FALSE;
            std::wstring wideText;
            if (wide)
            {
                // The first call only asks for the size, the second converts. Since the length is
                // passed explicitly, no terminator is counted.
                const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
                wideText.resize(size_t(size));
                MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wideText.data(), size);
            }
            const size_t length = wide ? wideText.size() : text.size();
            if (message == WM_GETTEXTLENGTH)
                return LRESULT(length);
            // Also keeps a buffer size of 0 away from the subtraction below, which would wrap
            // around to a huge number.
            if (wParam == 0 || lParam == 0)
                return 0;
            // One place is kept for the terminator: a buffer of 10 gets 9 characters and a null,
            // and 9 is returned.
            const size_t copied = std::min(length, size_t(wParam) - 1);
            if (wide)
            {
                wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam);
                std::copy(wideText.begin(), wideText.begin() + std::ptrdiff_t(copied), buffer);
                buffer[copied] = L'\0';
            }
            else
            {
                char* buffer = reinterpret_cast<char*>(lParam);
                std::copy(text.begin(), text.begin() + std::ptrdiff_t(copied), buffer);
                buffer[copied] = '\0';
            }
            return LRESULT(copied);
        }

        void WinApiLogWin::clear()
        {
            LogWin::clear();
            // An empty log needs no bar; with it hidden, paint() ignores its old position. The
            // next addLine() sets the range again.
            if (_scrollBar != nullptr)
                _scrollBar->setVisibility(false);
            invalidate();
        }

        LRESULT WinApiLogWin::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                if (_scrollBar != nullptr)
                {
                    placeScrollBar();
                    // Resizing leaves the content height as it is, so the maximum isn't set again,
                    // just the visibility and the visible part.
                    _scrollBar->setVisibility(int(getLineCount() * _lineHeight) > int(_area.height));
                    _scrollBar->setActiveRange(int(_area.height));
                    if (HWND bar = _scrollBar->getWindowHandle())
                        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE);
                }
                return 0;
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_GETTEXTLENGTH:
            case WM_GETTEXT:
                return answerTextQuery(hwnd, message, wParam, lParam);
            case WM_CLOSE:
                unload();
                return 0;
            case WM_ERASEBKGND:
                // paint() fills the background itself, so erasing it before would only cause
                // flicker.
                return 1;
            case WM_MOUSEWHEEL:
            {
                const WheelEventData wheel = buildWheelEventData(this, wParam, lParam);
                // Shift sends the wheel to the horizontal bar; a hidden bar doesn't react.
                WinApiScrollBar* target = wheel.shiftDown ? _horizontalScrollBar : _scrollBar;
                if (shown(target))
                    target->scrollBySteps(-wheel.delta);
                return 0;
            }
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiLogWin::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc);
            HDC paintDc = target.dc();
            RECT area = target.client();
            const bool scrolled = shown(_scrollBar);
            if (scrolled)
                area.right -= int(_scrollBar->getWidth());
            const ThemeColors colors = drawing::themeColorsOf(this);
            drawing::fillWithDcBrush(paintDc, area, drawing::toColorRef(colors.background.getColorForDepth(1)));
            if (HFONT font = drawing::fontOf(this))
                SelectObject(paintDc, font);
            const uint32_t count = getLineCount();
            // Without a measured height the divisions below would divide by zero.
            if (count == 0 || _lineHeight == 0)
                return 0;
            uint32_t first = 0;
            uint32_t end = count;
            if (scrolled)
            {
                // With lines of 16 and a bar range from 40 to 640, first is 2 and end is 41. The
                // extra line covers one that is cut at the bottom, and the limit to count keeps
                // the loop inside the log.
                first = uint32_t(_scrollBar->getCurrentMin()) / _lineHeight;
                end = uint32_t(_scrollBar->getCurrentMax()) / _lineHeight + 1;
                if (end - first > count)
                    --end;
                end = std::min(end, count);
            }
            RECT text = area;
            text.bottom = text.top + int((end - first) * _lineHeight);
            // Shifts the text up by the hidden part of the first line: at offset 40 and line
            // height 16 that is 40 - 32 = 8 pixels.
            if (scrolled)
                OffsetRect(&text, 0, -(_scrollBar->getCurrentMin() - int(first * _lineHeight)));
            std::string joined;
            for (uint32_t i = first; i < end; ++i)
            {
                // The store is used as a ring: with 100 lines and the next replacement at 30, the
                // oldest line is at 30, and i = 70 wraps to index 0.
                const qvMemory::StringView line = _lines[(_nextLineToReplace + i) % count];
                joined.append(line.getData(), line.getSize());
                joined += "\r\n";
            }
            SetBkMode(paintDc, TRANSPARENT);
            SetTextColor(paintDc, drawing::toColorRef(colors.text));
            // DT_NOPREFIX keeps an ampersand in a log line as it is; otherwise it would vanish and
            // underline the next character.
            DrawTextA(paintDc, joined.c_str(), int(joined.size()), &text, DT_NOPREFIX);
            return 0;
        }
    }
}
