#include <QuenvarWinUi/PopupPlacement.h>

#include <gtest/gtest.h>

using qvWinUi::PopupPlacement;

// A list under a field near the bottom of a 1080-pixel work area opens upwards, so that all its entries
// can be reached; with the room below larger it stays below.
TEST(PopupPlacement, ADropDownOpensUpwardsOnlyWhenItDoesNotFitBelowAndThereIsMoreRoomAbove)
{
    const struct
    {
        float fieldTop, fieldBottom, listHeight, top;
    } cases[] = {
        {100.f, 120.f, 200.f, 130.f},   // fits below
        {1040.f, 1060.f, 200.f, 830.f}, // the engine view's bottom bar: above
        {850.f, 870.f, 200.f, 880.f},   // exactly fits: below
        {851.f, 871.f, 200.f, 641.f},   // one pixel short: above
        {30.f, 50.f, 2000.f, 60.f},     // too tall either way, more room below: below
        {900.f, 920.f, 2000.f, 0.f},    // too tall, more room above: at the work area's top
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PopupPlacement::dropDownTop(c.fieldTop, c.fieldBottom, 10.f, c.listHeight, 0.f, 1080.f), c.top)
            << c.fieldTop << " " << c.listHeight;
}

TEST(PopupPlacement, AWindowIsMovedInsideTheWorkAreaAtItsFullSize)
{
    const qvMaths::Rectangle work(0.f, 0.f, 1920.f, 1040.f);
    const struct
    {
        qvMaths::Rectangle area;
        float x, y;
    } cases[] = {
        {{100.f, 100.f, 300.f, 200.f}, 100.f, 100.f},   // inside: unchanged
        {{1800.f, 100.f, 300.f, 200.f}, 1620.f, 100.f}, // past the right edge
        {{100.f, 1000.f, 300.f, 200.f}, 100.f, 840.f},  // past the bottom, onto the task bar
        {{-50.f, -20.f, 300.f, 200.f}, 0.f, 0.f},       // off the top left
        {{500.f, 500.f, 2500.f, 1200.f}, 0.f, 0.f},     // larger than the work area
    };
    for (const auto& c : cases)
    {
        const qvMaths::Rectangle placed = PopupPlacement::keepInside(c.area, work);
        EXPECT_FLOAT_EQ(placed.x, c.x) << c.area.x << " " << c.area.y;
        EXPECT_FLOAT_EQ(placed.y, c.y) << c.area.x << " " << c.area.y;
        EXPECT_FLOAT_EQ(placed.width, c.area.width);
        EXPECT_FLOAT_EQ(placed.height, c.area.height);
    }
    // A work area that does not start at the origin (a task bar along the top).
    const qvMaths::Rectangle placed = PopupPlacement::keepInside(qvMaths::Rectangle(10.f, 5.f, 100.f, 50.f),
                                                                 qvMaths::Rectangle(0.f, 40.f, 800.f, 600.f));
    EXPECT_FLOAT_EQ(placed.y, 40.f);
}

// A chooser of 200 x 400 opened by a 24-pixel button: beside the button, on the other side near the right
// edge, and pushed up off the bottom, never cut.
TEST(PopupPlacement, AChooserOpensBesideItsOpenerAndWholeInsideTheWorkArea)
{
    const qvMaths::Rectangle work(0.f, 0.f, 1920.f, 1040.f);
    const struct
    {
        qvMaths::Rectangle opener;
        float x, y;
    } cases[] = {
        {{600.f, 300.f, 24.f, 24.f}, 628.f, 300.f},   // right of it, tops aligned
        {{1800.f, 300.f, 24.f, 24.f}, 1596.f, 300.f}, // no room on the right: left of it
        {{1700.f, 300.f, 24.f, 24.f}, 1496.f, 300.f}, // 192 on the right, more on the left: left of it
        {{10.f, 900.f, 24.f, 24.f}, 38.f, 640.f},     // near the bottom: lifted, still beside it
        {{100.f, -50.f, 24.f, 24.f}, 128.f, 0.f},     // an opener partly above the screen
    };
    for (const auto& c : cases)
    {
        const qvMaths::Rectangle placed = PopupPlacement::besideOpener(c.opener, 200.f, 400.f, 4.f, work);
        EXPECT_FLOAT_EQ(placed.x, c.x) << c.opener.x << " " << c.opener.y;
        EXPECT_FLOAT_EQ(placed.y, c.y) << c.opener.x << " " << c.opener.y;
        EXPECT_FLOAT_EQ(placed.width, 200.f);
        EXPECT_FLOAT_EQ(placed.height, 400.f);
    }
    // Wider than the room on either side of a wide opener: kept inside, over the opener.
    const qvMaths::Rectangle wide = PopupPlacement::besideOpener(qvMaths::Rectangle(100.f, 100.f, 1700.f, 30.f), 200.f,
                                                                 400.f, 4.f, work);
    EXPECT_FLOAT_EQ(wide.x, 1720.f);
    // No work area known: beside the opener, unclamped.
    const qvMaths::Rectangle free = PopupPlacement::besideOpener(qvMaths::Rectangle(1900.f, 0.f, 10.f, 10.f), 200.f,
                                                                 400.f, 4.f, qvMaths::Rectangle());
    EXPECT_FLOAT_EQ(free.x, 1914.f);
}
