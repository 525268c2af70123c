/*
 * Works out, from plain numbers and without calling the platform, which part of the window frame
 * or which caption button a client point is on.
 */
#include <QuenvarWinUi/FrameGeometry.h>

namespace qvWinUi
{
    namespace frameGeometry
    {
        FRAME_HIT hitTest(float x, float y, float cw, float ch, bool maximized)
        {
            const float caption = float(CAPTION_HEIGHT);
            if (maximized)
                return y >= -caption && y < 0.f ? FRAME_HIT::CAPTION : FRAME_HIT::NONE;
            // The order of the tests matters: the left column is settled first, then the strip
            // above the caption, then the client's width, which leaves the right column. In an 800
            // by 600 client, (-3, -30) gives TOP_LEFT and (805, -10) gives RIGHT.
            if (x < 0.f)
                return y < -caption ? FRAME_HIT::TOP_LEFT : y > ch ? FRAME_HIT::BOTTOM_LEFT : FRAME_HIT::LEFT;
            if (y < -caption)
                return x > cw ? FRAME_HIT::TOP_RIGHT : FRAME_HIT::TOP;
            if (x <= cw)
                return y < 0.f ? FRAME_HIT::CAPTION : y <= ch ? FRAME_HIT::NONE : FRAME_HIT::BOTTOM;
            return y <= ch ? FRAME_HIT::RIGHT : FRAME_HIT::BOTTOM_RIGHT;
        }

        CAPTION_ZONE captionZone(float x, float y, float cw, bool maximized)
        {
            // The caption rectangle in window coordinates, and the client point moved there.
            const float border = maximized ? 8.f : float(BORDER);
            const float shift = maximized ? 1.f : float(BORDER);
            const float qx = x + shift;
            const float qy = y + shift + float(CAPTION_HEIGHT);
            const float offset = maximized ? -8.f : 0.f;
            const float top = border + offset;
            const float bottom = border + float(CAPTION_HEIGHT) + offset;
            const float right = cw + border;
            if (qy < top || qy > bottom || qx > right)
                return CAPTION_ZONE::NONE;
            const float edge = right + offset;
            const float button = float(BUTTON_WIDTH);
            // Buttons are tested from the right end inwards. With cw 800 and not maximized, edge
            // is 809: x 780 gives qx 789, above 784, so CLOSE; x 760 gives 769, above 759, so
            // MAXIMIZE.
            if (qx > edge - button)
                return CAPTION_ZONE::CLOSE;
            if (qx > edge - 2.f * button)
                return CAPTION_ZONE::MAXIMIZE;
            if (qx > edge - 3.f * button)
                return CAPTION_ZONE::MINIMIZE;
            return CAPTION_ZONE::CAPTION;
        }
    }
}
