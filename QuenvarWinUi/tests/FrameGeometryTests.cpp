/*
 * Checks which part of a window frame a point belongs to, for hitTest and for captionZone, from
 * tables of points around an 800 pixel wide client area. Points are relative to the client area,
 * so the caption lies at negative y. Neighbouring rows differ by one pixel to pin down the borders
 * between zones.
 */
#include <QuenvarWinUi/FrameGeometry.h>

#include <gtest/gtest.h>

using namespace qvWinUi::frameGeometry;

TEST(FrameGeometry, HitTestOfAnEightHundredBySixHundredClientArea)
{
    struct Case
    {
        float x, y;
        bool maximized;
        FRAME_HIT expected;
    };
    const float cw = 800.f;
    const float ch = 600.f;
    // The client area includes its far edge: x = 800 is still inside and the right border starts
    // at 801. The caption runs from -1 up to -27, with the top border at -28, and a side border
    // wins over the caption next to it. A maximised window has no resize borders, so the same
    // places give NONE.
    const Case cases[] = {
        {400, 300, false, FRAME_HIT::NONE},         {400, 0, false, FRAME_HIT::NONE},
        {400, -1, false, FRAME_HIT::CAPTION},       {400, -27, false, FRAME_HIT::CAPTION},
        {400, -28, false, FRAME_HIT::TOP},          {-1, 300, false, FRAME_HIT::LEFT},
        {-1, -28, false, FRAME_HIT::TOP_LEFT},      {-1, ch + 1, false, FRAME_HIT::BOTTOM_LEFT},
        {-1, -27, false, FRAME_HIT::LEFT},          {cw + 1, -28, false, FRAME_HIT::TOP_RIGHT},
        {cw, -28, false, FRAME_HIT::TOP},           {cw + 1, ch, false, FRAME_HIT::RIGHT},
        {cw + 3, ch + 3, false, FRAME_HIT::BOTTOM_RIGHT}, {cw, ch + 1, false, FRAME_HIT::BOTTOM},
        {cw, ch, false, FRAME_HIT::NONE},           {400, -10, true, FRAME_HIT::CAPTION},
        {400, -27, true, FRAME_HIT::CAPTION},       {400, -30, true, FRAME_HIT::NONE},
        {-5, 300, true, FRAME_HIT::NONE},           {400, 0, true, FRAME_HIT::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, hitTest(c.x, c.y, cw, ch, c.maximized)) << c.x << ", " << c.y << " " << c.maximized;
}

TEST(FrameGeometry, CaptionButtonZonesFromTheRightEdge)
{
    struct Case
    {
        float x, y;
        bool maximized;
        CAPTION_ZONE expected;
    };
    // The buttons are 25 pixels wide, counted from the right: close covers 776 to 800, maximise
    // 751 to 775 and minimise 726 to 750. Here y = 0 still belongs to the caption, whereas hitTest
    // already gives NONE there.
    const Case cases[] = {
        {776, -10, false, CAPTION_ZONE::CLOSE},     {775, -10, false, CAPTION_ZONE::MAXIMIZE},
        {800, -10, false, CAPTION_ZONE::CLOSE},     {801, -10, false, CAPTION_ZONE::NONE},
        {751, -10, false, CAPTION_ZONE::MAXIMIZE},  {750, -10, false, CAPTION_ZONE::MINIMIZE},
        {726, -10, false, CAPTION_ZONE::MINIMIZE},  {725, -10, false, CAPTION_ZONE::CAPTION},
        {10, -27, false, CAPTION_ZONE::CAPTION},    {10, 0, false, CAPTION_ZONE::CAPTION},
        {10, 1, false, CAPTION_ZONE::NONE},         {10, -28, false, CAPTION_ZONE::NONE},
        // Maximised: the caption sits 8 pixels higher in window coordinates and the zones move with it.
        {10, -10, true, CAPTION_ZONE::CAPTION},     {785, -10, true, CAPTION_ZONE::CLOSE},
        {770, -10, true, CAPTION_ZONE::MAXIMIZE},   {10, -29, true, CAPTION_ZONE::NONE},
        {10, -28, true, CAPTION_ZONE::CAPTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, captionZone(c.x, c.y, 800.f, c.maximized)) << c.x << ", " << c.y << " " << c.maximized;
}
