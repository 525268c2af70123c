#pragma once

#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    // Where pop-ups go so that a user can reach all of them: the screen's work area is what the platform
    // leaves free of its task bars.
    class QV_WINUI_API PopupPlacement
    {
    public:
        PopupPlacement() = delete;

        // The top of a drop-down list of the given height for a field spanning fieldTop to fieldBottom: below
        // the field (gap pixels under it) while the list fits above the work area's bottom; otherwise above
        // it (gap pixels over it) when there is more room there than below.
        static float dropDownTop(float fieldTop, float fieldBottom, float gap, float listHeight, float workTop,
                                 float workBottom);
        // The area moved, keeping its size, so that it lies inside the work area; one larger than the work
        // area keeps its top-left corner at the work area's.
        static qvMaths::Rectangle keepInside(const qvMaths::Rectangle& area, const qvMaths::Rectangle& workArea);
        // A window of the given size beside what opened it: right of the opener (gap pixels off it), its top at
        // the opener's; left of it when it does not fit on the right and there is more room on the left; then
        // kept inside the work area at its full size. An empty work area (the platform gave none) clamps nothing.
        static qvMaths::Rectangle besideOpener(const qvMaths::Rectangle& opener, float width, float height, float gap,
                                               const qvMaths::Rectangle& workArea);
    };
}
