/*
 * Judges the tab strip from the pixels of a window picture alone. It first looks for the active
 * tab as a run of highlight colour in the rows below the tool bar, then for light text pixels
 * within that run and shortly after it. Both labels must be there, and the first text pixel found
 * past the run can be handed back as a place to click.
 */
#include <qvEditor/endToEnd/ScreenChecks.h>

#include <algorithm>

namespace qvEditorEndToEnd
{
    namespace
    {
        // The default theme's highlight and text colours, as the back-end paints them.
        constexpr unsigned char HIGHLIGHT[3] = {138, 56, 54};
        constexpr int STRIP_HEIGHT = 30;
        // How far past the active tab the next tab's label may start.
        constexpr int NEXT_LABEL_REACH = 40;

        struct Pixels
        {
            const unsigned char* data;
            unsigned int width;
            unsigned int height;

            // BGRA8 rows.
            const unsigned char* at(int x, int y) const { return data + (size_t(y) * width + size_t(x)) * 4; }
            bool isHighlight(int x, int y) const
            {
                const unsigned char* p = at(x, y);
                // The constant is in red, green, blue order, the pixel in blue, green, red, hence
                // the crossed indices.
                return p[2] == HIGHLIGHT[0] && p[1] == HIGHLIGHT[1] && p[0] == HIGHLIGHT[2];
            }
            bool isText(int x, int y) const
            {
                const unsigned char* p = at(x, y);
                // All three channels must be bright: the highlight colour, at most 138, never
                // counts as text.
                return p[0] > 150 && p[1] > 150 && p[2] > 150;
            }
        };
    }

    bool showsTabStrip(const qvImages::Image& picture, int clientLeft, int clientTop, std::string& reason,
                       int* secondTabX, int* secondTabY)
    {
        if (picture.getDataByteSize() == 0 || picture.getFormat() != qvImages::BGRA8)
        {
            reason = "no picture";
            return false;
        }
        const Pixels pixels = {picture.getDataPtr(), picture.getWidth(0), picture.getHeight(0)};
        const int top = clientTop + TOOL_BAR_HEIGHT;
        // Clamped, so that a picture ending within the strip is not read past its last row.
        const int bottom = std::min(top + STRIP_HEIGHT, int(pixels.height));
        const int right = int(pixels.width);
        // The active tab: the widest run of highlight on a row of the strip, but for the line in the same
        // colour that underlines the whole strip.
        int runStart = -1;
        int runEnd = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = clientLeft; x < right;)
            {
                if (!pixels.isHighlight(x, y))
                {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < right && pixels.isHighlight(x, y))
                    ++x;
                // In a picture 1280 pixels wide, a run of 640 or more is taken for the underline.
                // Label pixels break a run, so the widest one tends to come from a row without
                // letters. Of equal runs the first stays.
                if (x - start > runEnd - runStart && x - start < right / 2)
                {
                    runStart = start;
                    runEnd = x;
                }
            }
        // Also catches the case of no run at all, where both ends are still -1 and the width is 0.
        if (runEnd - runStart < 8)
        {
            reason = "no active tab in the highlight colour below the tool bar";
            return false;
        }
        bool activeLabel = false;
        bool nextLabel = false;
        for (int y = top; y < bottom; ++y)
            for (int x = runStart; x < std::min(runEnd + NEXT_LABEL_REACH, right); ++x)
                if (pixels.isText(x, y))
                {
                    if (x < runEnd)
                        activeLabel = true;
                    else if (!nextLabel)
                    {
                        // Rows are scanned from the top, so this is the label's topmost light
                        // pixel, the leftmost one on that row.
                        nextLabel = true;
                        if (secondTabX != nullptr && secondTabY != nullptr)
                        {
                            *secondTabX = x;
                            *secondTabY = y;
                        }
                    }
                }
        if (!activeLabel)
            reason = "the active tab has no label";
        else if (!nextLabel)
            reason = "no second tab with a label after the active one";
        return activeLabel && nextLabel;
    }
}
