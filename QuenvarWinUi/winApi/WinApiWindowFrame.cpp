// The toolkit's own frame of top-level windows: non-client size, hit test, caption buttons and drawing.
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <QuenvarWinUi/FrameGeometry.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>

#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            using frameGeometry::CAPTION_ZONE;
            using frameGeometry::FRAME_HIT;

            // Fixed, while the other frame colours come from the theme.
            constexpr COLORREF OUTLINE = RGB(61, 61, 61);

            // The result 0 stands for no part of the frame, and handleMessage then leaves the
            // answer to the system.
            LRESULT hitCode(FRAME_HIT hit)
            {
                switch (hit)
                {
                case FRAME_HIT::CAPTION: return HTCAPTION;
                case FRAME_HIT::LEFT: return HTLEFT;
                case FRAME_HIT::RIGHT: return HTRIGHT;
                case FRAME_HIT::TOP: return HTTOP;
                case FRAME_HIT::BOTTOM: return HTBOTTOM;
                case FRAME_HIT::TOP_LEFT: return HTTOPLEFT;
                case FRAME_HIT::TOP_RIGHT: return HTTOPRIGHT;
                case FRAME_HIT::BOTTOM_LEFT: return HTBOTTOMLEFT;
                case FRAME_HIT::BOTTOM_RIGHT: return HTBOTTOMRIGHT;
                default: return 0;
                }
            }

            SIZE clientSize(HWND hwnd)
            {
                RECT client = {0, 0, 0, 0};
                GetClientRect(hwnd, &client);
                return {client.right - client.left, client.bottom - client.top};
            }

            // Borrows the window's DC when the caller gave none.
            class FrameDc
            {
            public:
                FrameDc(HWND hwnd, HDC given) : m_hwnd(hwnd), m_dc(given), m_owned(given == nullptr)
                {
                    // GetWindowDC covers the whole window, frame included, with its origin at the
                    // window's corner. The frame is therefore drawn in window coordinates, not
                    // client ones. The call can fail, so get may return null.
                    if (m_owned)
                        m_dc = GetWindowDC(hwnd);
                }
                ~FrameDc()
                {
                    // Only a borrowed context is released; one that was given stays with the
                    // caller.
                    if (m_owned && m_dc != nullptr)
                        ReleaseDC(m_hwnd, m_dc);
                }
                HDC get() const { return m_dc; }

            private:
                HWND m_hwnd;
                HDC m_dc;
                bool m_owned;
            };

            void roundRect(HDC dc, int left, int top, int right, int bottom)
            {
                RoundRect(dc, left, top, right, bottom, 7, 7);
            }
        }

        // Expects the rectangle as the system's procedure left it, with the system's frame already
        // taken off. AdjustWindowRectEx on an empty rectangle yields that frame's thickness as
        // offsets, negative at left and top. If the system moved the top down by 31, system.top is
        // -31, and adding it returns to the window's edge before the toolkit's caption height is
        // added.
        void WinApiWindow::computeNonClientSize(NCCALCSIZE_PARAMS* parameters)
        {
            RECT system = {0, 0, 0, 0};
            AdjustWindowRectEx(&system, DWORD(GetWindowLongA(_hwnd, GWL_STYLE)), FALSE,
                               DWORD(GetWindowLongA(_hwnd, GWL_EXSTYLE)));
            RECT& client = parameters->rgrc[0];
            client.top += system.top + frameGeometry::CAPTION_HEIGHT;
            if (isMaximized())
            {
                // The same 8 that captionRect uses as its offset in a maximised window, so the
                // client area begins right under the caption. The sides and the bottom stay as the
                // system computed them.
                client.top += 8;
                return;
            }
            client.top += frameGeometry::BORDER;
            // The right and bottom offsets are positive, so they too are added to undo the
            // system's frame, and the toolkit's border is then subtracted to move the edges
            // inwards.
            client.left += system.left + frameGeometry::BORDER;
            client.right += system.right - frameGeometry::BORDER;
            client.bottom += system.bottom - frameGeometry::BORDER;
        }

        // Takes a screen point, as WM_NCHITTEST delivers it, and turns it into one relative to the
        // component before the shared geometry judges it.
        LRESULT WinApiWindow::hitTest(const qvMaths::Point& screenPoint)
        {
            if (!isFramed())
                return 0;
            const qvMaths::Point point = getCoordRelativeFromAbsolute(screenPoint);
            const SIZE client = clientSize(_hwnd);
            return hitCode(
                frameGeometry::hitTest(point.x, point.y, float(client.cx), float(client.cy), isMaximized()));
        }

        // In window coordinates, as drawFrame needs them: the origin is the window's corner, not
        // the client area's. The caption is as wide as the client area and shifted by the border
        // on both axes.
        RECT WinApiWindow::captionRect() const
        {
            const int border = IsZoomed(_hwnd) ? 8 : frameGeometry::BORDER;
            const SIZE client = clientSize(_hwnd);
            return {border, border, client.cx + border, border + frameGeometry::CAPTION_HEIGHT};
        }

        // The result is an index into the hovered and pressed arrays of CaptionState, so -1 has to
        // be ruled out before it is used as one.
        int WinApiWindow::captionButtonAt(const qvMaths::Point& point) const
        {
            const SIZE client = clientSize(_hwnd);
            switch (frameGeometry::captionZone(point.x, point.y, float(client.cx), IsZoomed(_hwnd) != 0))
            {
            case CAPTION_ZONE::CLOSE: return 0;
            case CAPTION_ZONE::MAXIMIZE: return 1;
            case CAPTION_ZONE::MINIMIZE: return 2;
            default: return -1;
            }
        }

        void WinApiWindow::redrawCaption()
        {
            const RECT caption = captionRect();
            // RDW_FRAME lets the non-client part be repainted too, through WM_NCPAINT and
            // drawFrame. Nothing is drawn at once: the paint comes with the window's next
            // messages.
            RedrawWindow(_hwnd, &caption, nullptr, RDW_INVALIDATE | RDW_FRAME);
        }

        // Keeps the hover state and the mouse capture in step. Entering a button takes the
        // capture, so that the move that leaves it is still reported, even outside the window.
        // From then on moves arrive through onMouseMove.
        LRESULT WinApiWindow::onCaptionMouseMove(const qvMaths::Point& clientPoint)
        {
            const int button = captionButtonAt(clientPoint);
            if (button >= 0)
            {
                // The pointer is still on the same button, so there is nothing to redraw.
                if (_caption.hovered[button])
                    return 1;
                // A press follows the pointer from button to button.
                const bool pressed = _caption.anyPressed();
                // If close is pressed and the pointer moves straight on to maximise, pressed[0] is
                // cleared and pressed[1] set, and a release there maximises. Clearing before
                // setting keeps at most one button hovered and one pressed.
                _caption.clearHovered();
                _caption.clearPressed();
                _caption.hovered[button] = true;
                _caption.pressed[button] = pressed;
                SetCapture(_hwnd);
                redrawCaption();
                return 1;
            }
            if (!_caption.anyHovered())
                return 1;
            _caption.clearHovered();
            // With a button still pressed the capture is kept, because the release has to reach
            // onClientClick wherever it happens.
            if (!_caption.anyPressed())
                ReleaseCapture();
            redrawCaption();
            return 1;
        }

        // State and capture are cleared before the action, because SendMessageA and ShowWindow run
        // further message handling before they return. Nothing of the component is used after the
        // action.
        void WinApiWindow::pressCaptionButton(int button)
        {
            _caption.pressed[button] = false;
            _caption.hovered[button] = false;
            ReleaseCapture();
            switch (button)
            {
            case 0: SendMessageA(_hwnd, WM_CLOSE, 0, 0); break;
            // One button for both directions: it restores a maximised window and maximises any
            // other.
            case 1: ShowWindow(_hwnd, IsZoomed(_hwnd) ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED); break;
            default: ShowWindow(_hwnd, SW_MINIMIZE); break;
            }
        }

        // Serves presses on the caption, both from the non-client messages and from onClientClick
        // while a hover holds the capture. It only marks the button; the action waits for the
        // release, which onClientClick receives.
        LRESULT WinApiWindow::onCaptionClick(const ClickEventData& click)
        {
            const int button = captionButtonAt(click.position);
            if (button >= 0)
            {
                if (click.pressed)
                {
                    _caption.clearPressed();
                    _caption.pressed[button] = true;
                    SetCapture(_hwnd);
                    redrawCaption();
                }
                return 0;
            }
            // A release away from the buttons gives the press up without an action.
            if (!click.pressed && _caption.anyPressed())
            {
                _caption.clearPressed();
                redrawCaption();
            }
            return -1;
        }

        // A full click on a button runs like this: hovering takes the capture, the press arrives
        // here and goes on to onCaptionClick, which marks the button, and the release comes back
        // here and runs pressCaptionButton.
        LRESULT WinApiWindow::onClientClick(const ClickEventData& click)
        {
            // After a caption press the window holds the mouse, so the release arrives here.
            if (_caption.anyPressed())
            {
                const int button = captionButtonAt(click.position);
                if (button >= 0)
                {
                    if (!click.pressed)
                        pressCaptionButton(button);
                    return 0;
                }
                // Let go away from the buttons: the press is dropped, the capture returned and the
                // caption redrawn without the pressed look.
                if (!click.pressed)
                {
                    _caption.clearPressed();
                    ReleaseCapture();
                    redrawCaption();
                }
                return -1;
            }
            // No button is pressed yet, but the hover's capture turns the press into a client
            // message, so it is handed to the caption code.
            if (_caption.anyHovered())
                return onCaptionClick(click);
            return 0;
        }

        LRESULT WinApiWindow::eraseBackground(HDC dc)
        {
            FrameDc target(_hwnd, dc);
            const SIZE client = clientSize(_hwnd);
            const qvMaths::Point extents = getBorderExtents();
            // The client size plus the border extents is the whole window, so a context that
            // includes the frame is filled to its edges. The result 1 tells the system that the
            // background is erased.
            const RECT area = {0, 0, client.cx + int(extents.x), client.cy + int(extents.y)};
            drawing::fillRect(target.get(), area, drawing::toColorRef(drawing::themeColorsOf(this).background));
            return 1;
        }

        void WinApiWindow::drawFrame(HDC dc)
        {
            FrameDc target(_hwnd, dc);
            HDC paint = target.get();
            // Returning here comes before SaveDC, so each saved state is matched by the RestoreDC
            // at the end.
            if (paint == nullptr)
                return;
            const ThemeColors colors = drawing::themeColorsOf(this);
            const COLORREF background = drawing::toColorRef(colors.background);
            const COLORREF text = drawing::toColorRef(colors.text);
            const SIZE client = clientSize(_hwnd);
            const int savedState = SaveDC(paint);

            // A maximised window has no side or bottom borders and gets the caption only.
            if (!IsZoomed(_hwnd))
            {
                // The same 18 and 45 as in getBorderExtents: a client area of 400 by 300 makes a
                // frame of 418 by 345.
                const int width = client.cx + 18;
                const int height = client.cy + 45;
                drawing::fillRect(paint, {0, 0, 1, height}, OUTLINE);
                // The outline goes down first, 28 rows deep at the top, and the background shapes
                // and the caption are painted over it. What they leave uncovered is the thin
                // outline, including the rounded corners, so the order must stay.
                drawing::fillRect(paint, {0, 0, width, 28}, OUTLINE);
                drawing::fillRect(paint, {width - 1, 0, width, height - 1}, OUTLINE);
                drawing::fillRect(paint, {1, height - 1, width, height}, OUTLINE);
                HBRUSH brush = CreateSolidBrush(background);
                SelectObject(paint, brush);
                SelectObject(paint, GetStockObject(NULL_PEN));
                roundRect(paint, 1, 1, 10, height - 1);
                roundRect(paint, 1, 1, width - 1, 10);
                roundRect(paint, width - 9, 1, width, height - 1);
                // A brush that is still selected into a device context cannot be deleted, so a
                // stock brush takes its place first.
                SelectObject(paint, GetStockObject(NULL_BRUSH));
                DeleteObject(brush);
                drawing::fillRect(paint, {1, height - 9, width - 1, height - 1}, background);
            }

            const RECT caption = captionRect();
            drawing::fillRect(paint, caption, background);
            drawing::selectTextStyle(paint, this, text);
            // The label comes as a pointer and a size. A null pointer is replaced by an empty
            // literal, because std::string must not be built from null.
            const std::string label(_label.getData() != nullptr ? _label.getData() : "", _label.getSize());
            // The text starts 27 pixels in, past the 16 pixel icon, and keeps that place when
            // there is no icon.
            RECT labelRect = {caption.left + 27, caption.top + 6, caption.right, caption.bottom};
            DrawTextA(paint, label.c_str(), int(label.size()), &labelRect, 0);
            if (_icon != nullptr)
            {
                // Centres the icon between the caption's top and bottom, and uses the same
                // distance from the left.
                const int offset = (frameGeometry::CAPTION_HEIGHT - 16) / 2;
                DrawIconEx(paint, caption.left + offset, caption.top + offset, _icon, 16, 16, 0, nullptr, DI_NORMAL);
            }

            for (int button = 0; button < 3; ++button)
            {
                // A button that is pressed but no longer under the pointer gets no fill, which
                // shows that a release now would do nothing.
                if (!_caption.hovered[button])
                    continue;
                // Buttons count from the right: close ends at the caption's right edge, maximise
                // one button width before it, minimise two.
                const int right = caption.right - frameGeometry::BUTTON_WIDTH * button;
                const RECT zone = {right - frameGeometry::BUTTON_WIDTH, caption.top, right, caption.bottom};
                const Color fill =
                    _caption.pressed[button] ? colors.highlight : colors.background.getAssociateColor(3.f);
                drawing::fillRect(paint, zone, drawing::toColorRef(fill));
                break;
            }

            RECT boxes[3];
            for (int k = 1; k <= 3; ++k)
            {
                RECT& box = boxes[k - 1];
                // Each box is 25 by 25 and shrinks by 8 on every side to a symbol of 9 by 9. For
                // close that is from 17 to 8 pixels left of the caption's right edge, and from 10
                // to 19 below its top.
                box = {caption.right - 25 * k, caption.top + 2, caption.right - 25 * (k - 1), caption.top + 27};
                InflateRect(&box, -8, -8);
            }
            const RECT& close = boxes[0];
            const RECT& minimize = boxes[2];
            const int middle = minimize.top + (minimize.bottom - minimize.top) / 2;
            // Points go in pairs, one pair per line: the two diagonals of the close cross, then
            // the minimise dash. The 3 passed below counts lines, not points.
            const POINT lines[] = {{close.left, close.top},    {close.right, close.bottom},
                                   {close.left, close.bottom}, {close.right, close.top},
                                   {minimize.left, middle},    {minimize.right, middle}};
            gdiplus::drawLines(paint, text, 1.f, lines, 3);
            RECT maximize = boxes[1];
            // FrameRect leaves out the right and bottom coordinates, so the box grows by one to
            // reach the coordinates where the other symbols' lines end.
            maximize.right += 1;
            maximize.bottom += 1;
            HBRUSH textBrush = CreateSolidBrush(text);
            FrameRect(paint, &maximize, textBrush);
            DeleteObject(textBrush);

            // Gives back the pen, brush, font and text settings, which matters when the context
            // belongs to the caller.
            RestoreDC(paint, savedState);
        }
    }
}
