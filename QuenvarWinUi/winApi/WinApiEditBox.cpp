/*
 * Runs a text field that keeps its own text, caret, selection and scroll while a rich edit window
 * supplies the native handle. handleMessage is the entry: keys, characters and mouse events go to
 * onKey, onChar, onMouseMove and onButton, which change the label and indices, then place the
 * caret and ask for a redraw. paint draws the result from that same state. Indices are byte
 * positions in the label, and pixel positions come from measured prefix widths plus a 12-pixel
 * margin and the scroll offset. Selection code must read the range before clearSelection zeroes
 * it.
 */
#include <QuenvarWinUi/winApi/WinApiEditBox.h>

#include <QuenvarWinUi/winApi/CommonWindowProcedure.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/HoverTracking.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <richedit.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // Removes [start, end) with the end clipped to the text.
            void eraseRange(std::string& text, int32_t start, int32_t end)
            {
                // Negative bounds count as 0, and a start past the end erases nothing. Erasing 3
                // to 99 from "hello" gives last 5 and first 3, which leaves "hel".
                const size_t last = std::min(text.size(), size_t(std::max(end, 0)));
                const size_t first = std::min(size_t(std::max(start, 0)), last);
                text.erase(first, last - first);
            }

            bool isNumberCharacter(unsigned char c)
            {
                // Code 8 is backspace, let through so that a numbers-only field can still be
                // corrected.
                return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 8;
            }

            // Gives the strip that is painted: the whole client up to 32 pixels high, otherwise 32
            // pixels centred. A client from 0 to 60 gives 30 - 16 = 14 to 46.
            RECT bandOf(const RECT& client)
            {
                const int height = client.bottom - client.top;
                if (height <= 32)
                    return client;
                const int top = client.top + height / 2 - 16;
                return {client.left, top, client.right, top + 32};
            }
        }

        WinApiEditBox::~WinApiEditBox() { unload(); }

        std::string WinApiEditBox::text() const { return labelText(); }

        // Writes the label directly and leaves caret, selection and scroll alone, unlike setLabel,
        // which clears the selection. The editing code relies on this when it reads
        // _selectionStart after storing the new text.
        void WinApiEditBox::setText(const std::string& text) { _label = qvMemory::String(text.c_str(), text.size()); }

        int WinApiEditBox::prefixWidth(size_t characters) const
        {
            if (characters == 0)
                return 0;
            return drawing::measureText(drawing::defaultFontOf(const_cast<WinApiEditBox*>(this)), _label.getData(),
                                        std::min(characters, _label.getSize()))
                .cx;
        }

        // Truncates both edges before subtracting, so the result matches whole pixel rows: y 10.5
        // and height 20.5 give 31 - 10 = 21, not 20.
        int WinApiEditBox::areaHeight() const { return int(_area.y + _area.height) - int(_area.y); }

        // Follows the text's top, 4 pixels below the band's. At height 60 the band starts at 14
        // and the caret at 30 - 12 = 18.
        int WinApiEditBox::caretY() const
        {
            const int height = areaHeight();
            return height < 33 ? 4 : height / 2 - 12;
        }

        void WinApiEditBox::clearSelection() { _selectionAnchor = _selectionStart = _selectionEnd = 0; }

        // Moves the offset just far enough to bring the caret between 0 and the area width less
        // 24. With a width of 200 the limit is 176: a prefix of 250 at offset 0 sets the offset to
        // -74, and going back to a prefix of 50 then gives position -24 and sets it to -50. Run it
        // before placeCaret, which uses the offset.
        void WinApiEditBox::adjustScroll()
        {
            const int position = _scrollOffset + prefixWidth(size_t(_caretIndex));
            const int limit = int(_area.width) - 24;
            if (position < 0)
                _scrollOffset += -position;
            else if (position > limit)
                _scrollOffset += limit - position;
        }

        // The system caret belongs to the focused window, so an unfocused field leaves it alone.
        // It is hidden when its x would fall past the right edge of the area.
        void WinApiEditBox::placeCaret()
        {
            if (!_focused)
                return;
            const int width = prefixWidth(size_t(_caretIndex));
            if (_area.width >= float(width + 12 + _scrollOffset))
                SetCaretPos(width + _scrollOffset + 12, caretY());
            else
                HideCaret(_hwnd);
        }

        int32_t WinApiEditBox::hitIndex(float x) const
        {
            const int32_t length = int32_t(_label.getSize());
            if (length == 0)
                return 0;
            // Undoes the scroll and adds 3 pixels of slack, so a click up to 3 pixels left of a
            // boundary still counts as that boundary. With x 40, no scroll and ten characters 8
            // pixels wide, the target is 43: the loop tries 5 (52), 2 (28), 3 (36) and 4 (44), and
            // returns 3.
            const int target = int(std::trunc(x)) - _scrollOffset + 3;
            // The largest k with W(k) + 12 <= target, by bisection over the growing prefix widths.
            int32_t low = 0;
            int32_t high = length;
            while (low < high)
            {
                // Rounding up keeps the loop finite: with low 3 and high 4, a middle of 3 could
                // set low to 3 again for ever.
                const int32_t middle = (low + high + 1) / 2;
                if (prefixWidth(size_t(middle)) + 12 <= target)
                    low = middle;
                else
                    high = middle - 1;
            }
            return low;
        }

        // The anchor stays while the caret moves, so the range can flip over it: anchor 5 with the
        // caret at 3 gives 3 to 5, and at 8 gives 5 to 8.
        void WinApiEditBox::extendSelectionTo(int32_t index)
        {
            _caretIndex = index;
            _selectionStart = std::min(index, _selectionAnchor);
            _selectionEnd = std::max(index, _selectionAnchor);
        }

        void WinApiEditBox::deleteSelection()
        {
            std::string current = text();
            eraseRange(current, _selectionStart, _selectionEnd);
            setText(current);
            // Taken before clearSelection sets the start to 0; after it the caret would jump to
            // the front.
            _caretIndex = _selectionStart;
            placeCaret();
            clearSelection();
            redraw();
        }

        void WinApiEditBox::copySelection()
        {
            const std::string current = text();
            const size_t end = std::min(current.size(), size_t(_selectionEnd));
            const size_t start = std::min(size_t(_selectionStart), end);
            const size_t count = end - start;
            // One byte more for the terminator CF_TEXT needs, in movable memory because
            // SetClipboardData asks for that.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count + 1);
            if (block == nullptr)
                return;
            char* target = static_cast<char*>(GlobalLock(block));
            if (target == nullptr)
            {
                GlobalFree(block);
                return;
            }
            std::memcpy(target, current.data() + start, count);
            target[count] = '\0';
            GlobalUnlock(block);
            if (!OpenClipboard(_hwnd))
            {
                GlobalFree(block);
                return;
            }
            EmptyClipboard();
            // On success the system owns the block, so it is freed here only when the hand-over
            // fails.
            if (SetClipboardData(CF_TEXT, block) == nullptr)
                GlobalFree(block);
            CloseClipboard();
        }

        void WinApiEditBox::setLabel(const qvMemory::StringView& label)
        {
            Component::setLabel(label);
            // A caret past the new end would break later inserts, which need an index within the
            // text. Going from 10 characters to 4 moves a caret at 8 to 4.
            if (_caretIndex >= int32_t(_label.getSize()))
            {
                _caretIndex = int32_t(_label.getSize());
                adjustScroll();
                placeCaret();
            }
            clearSelection();
            redraw();
        }

        void WinApiEditBox::load()
        {
            if (_loaded)
                return;
            if (!createWindow("RICHEDIT50W", "", WS_CHILD | WS_VISIBLE | ES_AUTOVSCROLL, POPUP_STYLE, parentWindow()))
                return;
            // Key events must be asked for, or the rich edit sends no EN_MSGFILTER for
            // handleMessage to answer.
            SendMessageA(_hwnd, EM_SETEVENTMASK, 0, ENM_KEYEVENTS);
            sendLabelAndEnabled();
            showAsOnLoad();
        }

        void WinApiEditBox::unload()
        {
            if (_hwnd != nullptr && GetCapture() == _hwnd)
                ReleaseCapture();
            destroyWindow();
            clearSelection();
            _hovered = _focused = _selecting = false;
        }

        void WinApiEditBox::setPlaceHolder(const qvMemory::StringView& placeHolder)
        {
            _placeHolder = placeHolder;
            if (_label.getSize() > 0)
                redraw();
        }

        void WinApiEditBox::setCaretPosition(uint32_t index)
        {
            _caretIndex = int32_t(std::min<size_t>(index, _label.getSize()));
            adjustScroll();
            placeCaret();
            redraw();
        }

        void WinApiEditBox::onKey(uint32_t key, bool pressed)
        {
            const int32_t length = int32_t(_label.getSize());
            if (!pressed)
            {
                if (key == VK_SHIFT)
                    _shiftDown = false;
                return;
            }
            std::string current = text();
            switch (key)
            {
            case VK_SHIFT:
                _shiftDown = true;
                // Key presses repeat while Shift is held, so an existing range keeps its anchor;
                // without one, the anchor is set at the caret for the arrow keys to extend from.
                if (!hasSelection())
                    _selectionAnchor = _selectionStart = _selectionEnd = _caretIndex;
                break;
            case VK_BACK:
                if (hasSelection())
                    deleteSelection();
                else if (_caretIndex > 0)
                {
                    current.erase(size_t(_caretIndex - 1), 1);
                    setText(current);
                    --_caretIndex;
                    adjustScroll();
                    placeCaret();
                    redraw();
                }
                break;
            case VK_DELETE:
                if (hasSelection())
                    deleteSelection();
                else if (_caretIndex < length)
                {
                    current.erase(size_t(_caretIndex), 1);
                    setText(current);
                    redraw();
                }
                break;
            case VK_END:
            case VK_HOME:
            {
                if (hasSelection())
                {
                    clearSelection();
                    redraw();
                }
                const int32_t target = key == VK_END ? length : 0;
                if (_caretIndex != target)
                {
                    _caretIndex = target;
                    adjustScroll();
                    placeCaret();
                    redraw();
                }
                break;
            }
            case VK_LEFT:
            case VK_RIGHT:
            {
                const bool left = key == VK_LEFT;
                const bool canMove = left ? _caretIndex > 0 : _caretIndex < length;
                const int32_t step = left ? -1 : 1;
                // Shift extends by one, a plain arrow on a selection only jumps to its edge, and
                // otherwise the caret steps. For a range of 2 to 5, Left goes to 2 and Right to 5.
                // At either end of the text, with no selection, nothing moves.
                if (_shiftDown && canMove)
                    extendSelectionTo(_caretIndex + step);
                else if (hasSelection() && !_shiftDown)
                {
                    _caretIndex = left ? _selectionStart : _selectionEnd;
                    placeCaret();
                    clearSelection();
                    redraw();
                    break;
                }
                else if (canMove)
                    _caretIndex += step;
                adjustScroll();
                placeCaret();
                redraw();
                break;
            }
            default:
                break;
            }
        }

        void WinApiEditBox::onChar(unsigned char c)
        {
            std::string current = text();
            // Ctrl with a letter arrives as that letter's place in the alphabet: A as 1, C as 3, V
            // as 22, X as 24. Cases that break still reach the placeCaret and redraw at the end.
            switch (c)
            {
            case 1:
                if (!current.empty())
                {
                    _caretIndex = _selectionEnd = int32_t(current.size());
                    _selectionAnchor = _selectionStart = 0;
                }
                break;
            case 3:
                if (hasSelection())
                    copySelection();
                break;
            case 24:
                if (hasSelection())
                {
                    copySelection();
                    eraseRange(current, _selectionStart, _selectionEnd);
                    setText(current);
                    _caretIndex = _selectionStart;
                    adjustScroll();
                    placeCaret();
                    clearSelection();
                }
                break;
            case 22:
                if (IsClipboardFormatAvailable(CF_TEXT) && OpenClipboard(_hwnd))
                {
                    HANDLE data = GetClipboardData(CF_TEXT);
                    const char* pasted = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
                    if (pasted != nullptr)
                    {
                        // GlobalLock's pointer is good only until the unlock, so the text is
                        // copied first. The clipboard owns the handle, which is why nothing is
                        // freed.
                        const std::string inserted(pasted);
                        GlobalUnlock(data);
                        current.insert(size_t(_caretIndex), inserted);
                        setText(current);
                        _caretIndex += int32_t(inserted.size());
                        adjustScroll();
                        placeCaret();
                    }
                    CloseClipboard();
                }
                break;
            // Backspace was already handled by onKey on the key press; it, Enter and Escape must
            // not be inserted as characters.
            case 8:
            case 13:
            case 27:
                break;
            default:
                // Numbers-only fields take digits, the sign and the decimal point alone.
                if (_onlyNumbers && !isNumberCharacter(c))
                    break;
                // Typing replaces the range: with 1 to 3 selected in "abcd", x gives "axd" and the
                // caret ends at 2.
                if (hasSelection())
                {
                    eraseRange(current, _selectionStart, _selectionEnd);
                    _caretIndex = _selectionStart;
                    clearSelection();
                }
                current.insert(size_t(_caretIndex), 1, char(c));
                setText(current);
                ++_caretIndex;
                adjustScroll();
                break;
            }
            placeCaret();
            redraw();
        }

        void WinApiEditBox::onMouseMove(const qvMaths::Point& point)
        {
            if (insideOwnArea(point) && enterHover(_hwnd, _hovered))
                redraw();
            if (!_selecting)
                return;
            // The capture keeps moves coming from outside the window; left of the text no prefix
            // fits and hitIndex gives 0, so the drag still works there.
            const int32_t index = hitIndex(point.x);
            if (index == _caretIndex)
                return;
            extendSelectionTo(index);
            adjustScroll();
            placeCaret();
            redraw();
        }

        void WinApiEditBox::onButton(const ClickEventData& click)
        {
            if (click.pressed)
            {
                _selecting = true;
                // Set before SetFocus, whose WM_SETFOCUS handler places the new caret from this
                // index. The placeCaret below does its work when the field already has the focus,
                // as no such message comes then.
                _caretIndex = hitIndex(click.position.x);
                placeCaret();
                const bool hadSelection = hasSelection();
                _selectionAnchor = _selectionStart = _selectionEnd = _caretIndex;
                if (hadSelection)
                    redraw();
                SetFocus(_hwnd);
                SetCapture(_hwnd);
                return;
            }
            _focused = true;
            _selecting = false;
            _caretIndex = hitIndex(click.position.x);
            placeCaret();
            ReleaseCapture();
        }

        // Turns window messages into changes of the field's state. A result of -1 leaves the
        // message to the default handling, while the 0 and 1 returned by the cases here end it.
        LRESULT WinApiEditBox::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_SIZE:
                onSized();
                return -1;
            case WM_SETFOCUS:
            {
                // Order matters: placeCaret does nothing without _focused, a position needs an
                // existing caret, and a created caret is hidden until ShowCaret. Its height is 24,
                // or the field's less 8 up to 32, so a field of 20 gets 12.
                _focused = true;
                const int height = areaHeight();
                CreateCaret(_hwnd, nullptr, 0, height <= 32 ? height - 8 : 24);
                placeCaret();
                redraw();
                ShowCaret(_hwnd);
                return 0;
            }
            case WM_KILLFOCUS:
                HideCaret(_hwnd);
                DestroyCaret();
                _focused = false;
                redraw();
                return 0;
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_CLOSE:
                unload();
                return 0;
            case WM_ERASEBKGND:
                return eraseClient(HDC(wParam), drawing::backgroundShade(this));
            case WM_NOTIFY:
            {
                const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
                if (header == nullptr || header->code != EN_MSGFILTER)
                    return -1;
                const MSGFILTER* filter = reinterpret_cast<const MSGFILTER*>(lParam);
                // A non-zero answer makes the rich edit drop the message.
                return _onlyNumbers && !isNumberCharacter((unsigned char)(filter->wParam & 0xFF)) ? 1 : 0;
            }
            case WM_KEYDOWN:
            case WM_KEYUP:
                onKey(uint32_t(wParam), message == WM_KEYDOWN);
                return -1;
            case WM_CHAR:
            {
                onChar((unsigned char)(wParam & 0xFF));
                // The callback sees the character after onChar has dealt with it; returning true
                // only stops the default handling.
                if (_charCallback)
                {
                    CharEventData event;
                    event.character = uint32_t(wParam & 0xFF);
                    if (_charCallback(this, event))
                        return 0;
                }
                return -1;
            }
            case WM_COMMAND:
            {
                char buffer[260] = {};
                GetWindowTextA(_hwnd, buffer, sizeof(buffer));
                _label = qvMemory::String(buffer);
                redraw();
                return -1;
            }
            case WM_MOUSEMOVE:
                onMouseMove(messagePoint(lParam));
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                onButton(buildClickEventData(message, wParam, lParam));
                return 1;
            case WM_MOUSEWHEEL:
                return -1;
            case WM_MOUSELEAVE:
                _hovered = false;
                redraw();
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        LRESULT WinApiEditBox::paint(HDC dc)
        {
            PAINTSTRUCT paintStruct = {};
            // A given DC is drawn to as it is; without one BeginPaint supplies it, and only then
            // does EndPaint follow.
            HDC target = dc != nullptr ? dc : BeginPaint(_hwnd, &paintStruct);
            RECT client = {0, 0, 0, 0};
            GetClientRect(_hwnd, &client);
            HDC memory = CreateCompatibleDC(target);
            HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
            HGDIOBJ previous = SelectObject(memory, bitmap);

            const RECT band = bandOf(client);
            const ThemeColors colors = drawing::themeColorsOf(this);
            // Hover lifts the colours one step: at depth 3 the frame uses 4 and the unfocused fill
            // 6, instead of 3 and 5.
            const uint32_t depth = _hovered ? getZDepth() + 1 : getZDepth();
            const COLORREF frame = drawing::backgroundAt(this, depth);
            drawing::roundRectWithDcObjects(memory, band, frame, frame, 2);
            if (_focused)
                drawing::fillWithDcBrush(memory, {band.left, band.top, band.right, band.bottom - 2},
                                         drawing::toColorRef(colors.highlight));
            else
                drawing::fillWithDcBrush(memory, {band.left, band.top, band.right, band.bottom - 1},
                                         drawing::backgroundAt(this, depth + 2));

            HFONT font = drawing::fontOf(this);
            if (font != nullptr)
                SelectObject(memory, font);
            const std::string current = text();
            if (!current.empty())
            {
                const SIZE size = drawing::measureText(font, current.c_str(), current.size());
                SetBkMode(memory, TRANSPARENT);
                SetTextColor(memory, drawing::toColorRef(colors.text));
                // Same margin and offset as placeCaret, so text and caret scroll together.
                const int x0 = client.left + 12 + _scrollOffset;
                RECT textRect = {x0, band.top + 4, x0 + size.cx, band.top + 4 + size.cy};
                DrawTextA(memory, current.c_str(), int(current.size()), &textRect, 0);
                if (hasSelection())
                {
                    const size_t end = std::min(current.size(), size_t(_selectionEnd));
                    const size_t start = std::min(size_t(_selectionStart), end);
                    // Highlighted text is drawn over the plain text, shifted by the width before
                    // it; in "hello world" with 6 to 11 selected, that is the width of "hello ".
                    const int before = start > 0 ? drawing::measureText(font, current.c_str(), start).cx : 0;
                    const SIZE selected = drawing::measureText(font, current.c_str() + start, end - start);
                    SetBkMode(memory, OPAQUE);
                    SetBkColor(memory, drawing::toColorRef(colors.highlight));
                    RECT selection = {x0 + before, band.top + 4, x0 + before + selected.cx, band.top + 4 + selected.cy};
                    DrawTextA(memory, current.c_str() + start, int(end - start), &selection, 0);
                }
            }
            else if (_placeHolder.getSize() > 0)
            {
                const SIZE size = drawing::measureText(font, _placeHolder);
                SetBkMode(memory, TRANSPARENT);
                SetTextColor(memory, drawing::toColorRef(drawing::halfIntensity(colors.text)));
                RECT textRect = {client.left + 12, band.top + 4, client.left + 12 + size.cx, band.top + 4 + size.cy};
                DrawTextA(memory, _placeHolder.getData(), int(_placeHolder.getSize()), &textRect, 0);
            }
            // Only the band is copied, so whatever WM_ERASEBKGND drew above and below it stays.
            BitBlt(target, client.left, band.top, client.right - client.left, band.bottom - band.top, memory, client.left,
                   band.top, SRCCOPY);
            // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
            SelectObject(memory, previous);
            DeleteObject(bitmap);
            DeleteDC(memory);
            if (dc == nullptr)
                EndPaint(_hwnd, &paintStruct);
            return 0;
        }
    }
}
