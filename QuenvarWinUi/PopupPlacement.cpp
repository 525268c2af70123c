/*
 * Places pop-ups by arithmetic on coordinates alone, keeping no state. dropDownTop picks a side
 * vertically; besideOpener picks one horizontally, then hands its choice to keepInside, which has
 * the last word.
 */
#include <QuenvarWinUi/PopupPlacement.h>

#include <algorithm>

namespace qvWinUi
{
    float PopupPlacement::dropDownTop(float fieldTop, float fieldBottom, float gap, float listHeight, float workTop,
                                      float workBottom)
    {
        const float below = fieldBottom + gap;
        if (below + listHeight <= workBottom)
            return below;
        const float roomBelow = workBottom - below;
        const float roomAbove = fieldTop - gap - workTop;
        // A tie goes below. Field 500 to 520, gap 2, list 100, work area 0 to 600: 78 below
        // against 498 above, so the top becomes 398.
        if (roomAbove <= roomBelow)
            return below;
        return std::max(fieldTop - gap - listHeight, workTop);
    }

    qvMaths::Rectangle PopupPlacement::keepInside(const qvMaths::Rectangle& area, const qvMaths::Rectangle& workArea)
    {
        qvMaths::Rectangle placed = area;
        // The min comes before the max: for an area wider than the work area the min lands left of
        // it, and the max brings it back to the left edge.
        placed.x = std::max(std::min(area.x, workArea.x + workArea.width - area.width), workArea.x);
        placed.y = std::max(std::min(area.y, workArea.y + workArea.height - area.height), workArea.y);
        return placed;
    }

    qvMaths::Rectangle PopupPlacement::besideOpener(const qvMaths::Rectangle& opener, float width, float height,
                                                    float gap, const qvMaths::Rectangle& workArea)
    {
        qvMaths::Rectangle placed(opener.x + opener.width + gap, opener.y, width, height);
        if (workArea.width <= 0.f || workArea.height <= 0.f)
            return placed;
        const float workRight = workArea.x + workArea.width;
        if (placed.x + width > workRight)
        {
            const float roomRight = workRight - placed.x;
            const float roomLeft = opener.x - gap - workArea.x;
            if (roomLeft > roomRight)
                placed.x = opener.x - gap - width;
        }
        return keepInside(placed, workArea);
    }
}
