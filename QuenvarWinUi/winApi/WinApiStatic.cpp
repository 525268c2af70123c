/*
 * Draws a text label in a window of its own, aligned within the control's area and optionally
 * wrapped. The setters store a property and invalidate the window; the layout is not kept but
 * worked out again at each paint. paint fills the background and selects the font and colour, then
 * hands the label to drawWrapped or drawBlock, depending on _wordWrap. Both measure with the
 * device context they draw on, so the text style has to be selected before either is called.
 */
#include <QuenvarWinUi/winApi/WinApiStatic.h>

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>

#include <algorithm>
#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            // DT_CALCRECT draws nothing and extends the rectangle to fit the text; as it starts at
            // 0, its right and bottom edges are the size. The length is passed on, so a piece from
            // the middle of a label can be measured without copying it.
            SIZE measureOn(HDC dc, const char* text, size_t length)
            {
                RECT rect = {0, 0, 0, 0};
                DrawTextA(dc, text, int(length), &rect, DT_NOPREFIX | DT_CALCRECT);
                return {rect.right, rect.bottom};
            }

            // A range within the label, by offset and length: it holds no text and is meaningful
            // only together with the string it was made from.
            struct Paragraph
            {
                size_t start;
                size_t length;
                // Followed by a line break, which adds one empty line.
                bool broken;
            };

            // The line breaks themselves belong to no paragraph: "ab\n\ncd" gives (0, 2), (3, 0)
            // and (4, 2), the first two broken. There is always a last, unbroken entry, which is
            // empty for an empty label or after a trailing break.
            std::vector<Paragraph> paragraphsOf(const std::string& label)
            {
                std::vector<Paragraph> paragraphs;
                size_t start = 0;
                for (size_t i = 0; i < label.size(); ++i)
                    if (label[i] == '\n')
                    {
                        paragraphs.push_back({start, i - start, true});
                        start = i + 1;
                    }
                paragraphs.push_back({start, label.size() - start, false});
                return paragraphs;
            }
        }

        void WinApiStatic::setFont(Font* font)
        {
            storeFont(font);
            invalidate();
        }

        void WinApiStatic::load()
        {
            if (_loaded)
                return;
            if (!createWindowOfOwnClass("Static", WS_CHILD | WS_VISIBLE))
                return;
            sendEnabled();
            showAsOnLoad();
        }

        void WinApiStatic::setAlignHorizontal(ALIGNMENT alignment)
        {
            _alignHorizontal = alignment;
            invalidate();
        }

        void WinApiStatic::setAlignVertical(ALIGNMENT alignment)
        {
            _alignVertical = alignment;
            invalidate();
        }

        LRESULT WinApiStatic::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_PAINT:
            case WM_PRINT:
                return paint(HDC(wParam));
            case WM_CLOSE:
                // Handled here and not passed on, so that closing goes through the control's own
                // unload.
                unload();
                return 0;
            case WM_ERASEBKGND:
                return 1;
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }

        void WinApiStatic::drawBlock(HDC dc, const std::string& label, int clientWidth, int clientHeight)
        {
            const SIZE block = measureOn(dc, label.c_str(), label.size());
            // A negative offset is raised to 0, so text too large for the area starts at the left
            // or top edge and loses its end, not its beginning.
            const int x = std::max(controlGeometry::alignmentOffset(_alignHorizontal, _area.width, float(block.cx)), 0);
            const int y = std::max(controlGeometry::alignmentOffset(_alignVertical, _area.height, float(block.cy)), 0);
            // The client area limits the rectangle, and DrawTextA clips to it: a block 50 wide at
            // x = 10 in a client 40 wide ends at 40, not 60.
            RECT rect = {x, y, std::min(x + int(block.cx), clientWidth), std::min(y + int(block.cy), clientHeight)};
            // Drawing processes '&' prefixes; measuring does not.
            DrawTextA(dc, label.c_str(), int(label.size()), &rect, 0);
        }

        // Works in two passes: the first finds the size of the block, which alignment needs before
        // anything is drawn, and the second draws. Both call wrapPieces with the same arguments
        // and have to stay in step.
        void WinApiStatic::drawWrapped(HDC dc, const std::string& label, int clientWidth)
        {
            const std::vector<Paragraph> paragraphs = paragraphsOf(label);
            int blockWidth = 0;
            int blockHeight = 0;
            for (const Paragraph& paragraph : paragraphs)
            {
                const SIZE size = measureOn(dc, label.c_str() + paragraph.start, paragraph.length);
                const controlGeometry::WrapPieces wrap =
                    controlGeometry::wrapPieces(int(paragraph.length), size.cx, clientWidth);
                if (wrap.pieces == 0)
                    continue;
                blockWidth = std::max(blockWidth, wrap.perPiece * wrap.charWidth);
                blockHeight += wrap.pieces * size.cy;
            }
            const int x =
                std::max(controlGeometry::alignmentOffset(_alignHorizontal, _area.width, float(blockWidth)), 0);
            const int y =
                std::max(controlGeometry::alignmentOffset(_alignVertical, _area.height, float(blockHeight)), 0);
            // The height of one line in the selected font. It sets the height of the drawing
            // rectangle, which moves down from piece to piece.
            const int lineHeight = measureOn(dc, "A", 1).cy;
            RECT rect = {x, y, std::min(x + blockWidth, clientWidth), y + lineHeight};
            for (const Paragraph& paragraph : paragraphs)
            {
                const char* text = label.c_str() + paragraph.start;
                const SIZE size = measureOn(dc, text, paragraph.length);
                const controlGeometry::WrapPieces wrap =
                    controlGeometry::wrapPieces(int(paragraph.length), size.cx, clientWidth);
                for (int piece = 0; piece < wrap.pieces; ++piece)
                {
                    // Text is cut after a fixed number of characters, not between words: 25
                    // characters in 3 pieces of 10 give 10, 10 and 5. The subtraction below is
                    // unsigned, so first must not exceed the paragraph's length.
                    const size_t first = size_t(piece) * size_t(wrap.perPiece);
                    const size_t count = std::min(paragraph.length - first, size_t(wrap.perPiece));
                    DrawTextA(dc, text + first, int(count), &rect, 0);
                    OffsetRect(&rect, 0, size.cy);
                }
                // Applies to a paragraph without pieces too, so an empty line still takes up its
                // height.
                if (paragraph.broken)
                    OffsetRect(&rect, 0, lineHeight);
            }
        }

        LRESULT WinApiStatic::paint(HDC dc)
        {
            drawing::PaintTarget target(_hwnd, dc, false);
            HDC paintDc = target.dc();
            const RECT& client = target.client();
            // Comes before the test for an empty label, so that clearing the label also wipes the
            // old text; WM_ERASEBKGND leaves the erasing to this fill.
            drawing::fillWithDcBrush(paintDc, client, drawing::backgroundShade(this));
            if (_label.getSize() == 0)
                return 0;
            drawing::selectTextStyle(paintDc, this, drawing::toColorRef(drawing::themeColorsOf(this).text));
            const std::string label = labelText();
            if (_wordWrap)
                drawWrapped(paintDc, label, client.right);
            else
                drawBlock(paintDc, label, client.right, client.bottom);
            return 0;
        }
    }
}
