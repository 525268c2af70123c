#pragma once

#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    // The toolkit's own window frame in numbers: a 27-pixel caption above the client area, 9-pixel borders
    // (none when maximised), and three 25-pixel caption buttons at the caption's right end. Points are in the
    // client coordinates of the window.
    namespace frameGeometry
    {
        constexpr int CAPTION_HEIGHT = 27;
        constexpr int BORDER = 9;
        constexpr int BUTTON_WIDTH = 25;

        // Which part of the frame a point is on; NONE leaves the decision to the platform.
        enum class FRAME_HIT
        {
            NONE,
            CAPTION,
            LEFT,
            RIGHT,
            TOP,
            BOTTOM,
            TOP_LEFT,
            TOP_RIGHT,
            BOTTOM_LEFT,
            BOTTOM_RIGHT
        };

        enum class CAPTION_ZONE
        {
            NONE,
            CAPTION,
            CLOSE,
            MAXIMIZE,
            MINIMIZE
        };

        QV_WINUI_API FRAME_HIT hitTest(float x, float y, float clientWidth, float clientHeight, bool maximized);
        // Where a client point lies on the caption band and its buttons.
        QV_WINUI_API CAPTION_ZONE captionZone(float x, float y, float clientWidth, bool maximized);
    }
}
