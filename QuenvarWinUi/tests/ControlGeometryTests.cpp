/*
 * Checks the arithmetic that places the parts of scroll bars, wrapped static text, sliders and
 * button faces. The functions get plain numbers and their results are compared directly, so no
 * control or toolkit set-up takes part. Most tests walk a table of inputs with expected results
 * and add the inputs to the failure message. Only the drag test carries state, feeding the pending
 * fraction of one step into the next.
 */
#include <QuenvarWinUi/ControlGeometry.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvWinUi;
using namespace qvWinUi::controlGeometry;

namespace
{
    // Failures are reported at the lines in here, so the text in what is the only hint at which
    // rectangle of the caller was wrong.
    void expectFloatArea(const qvMaths::Rectangle& area, float x, float y, float w, float h, const char* what)
    {
        EXPECT_FLOAT_EQ(x, area.x) << what;
        EXPECT_FLOAT_EQ(y, area.y) << what;
        EXPECT_FLOAT_EQ(w, area.width) << what;
        EXPECT_FLOAT_EQ(h, area.height) << what;
    }
}

TEST(ScrollBarGeometry, ArrowsAndThumbOfVerticalAndHorizontalBars)
{
    // The arrows are squares of the bar's thickness, which leaves a track of 200 - 2 * 16 = 168
    // pixels. Half of the range is shown, so the thumb is 84 long, and it is inset by 1 pixel on
    // both sides: 16 - 2 = 14 wide.
    const ScrollBarGeometry top = scrollBarGeometry(16, 200, 0, 100, 0, 50);
    EXPECT_TRUE(top.vertical);
    expectFloatArea(top.firstArrow, 0, 0, 16, 16, "first arrow");
    expectFloatArea(top.secondArrow, 0, 184, 16, 16, "second arrow");
    expectFloatArea(top.thumb, 1, 16, 14, 84, "thumb at the top");
    EXPECT_FLOAT_EQ(100.f / 168.f, top.unitsPerPixel);
    expectFloatArea(scrollBarGeometry(16, 200, 0, 100, 50, 100).thumb, 1, 100, 14, 84, "thumb at the bottom");
    // Only the distance from the minimum counts: 20..70 within 20..120 gives the same thumb as
    // 0..50 within 0..100.
    expectFloatArea(scrollBarGeometry(16, 200, 20, 120, 20, 70).thumb, 1, 16, 14, 84, "shifted range");

    const ScrollBarGeometry wide = scrollBarGeometry(200, 16, 0, 100, 0, 50);
    EXPECT_FALSE(wide.vertical);
    expectFloatArea(wide.firstArrow, 0, 0, 16, 16, "left arrow");
    expectFloatArea(wide.secondArrow, 184, 0, 16, 16, "right arrow");
    expectFloatArea(wide.thumb, 16, 1, 84, 14, "horizontal thumb");
}

TEST(ScrollBarGeometry, NoThumbWithoutRangeOrTrack)
{
    // In order: an empty range, arrows that use up the whole length (32 = 2 * 16), a bar shorter
    // than its two arrows, and a maximum below the minimum. The scale must be 0 in these cases,
    // not a division by zero.
    const struct
    {
        int w, h, min, max;
    } cases[] = {{16, 200, 50, 50}, {16, 32, 0, 100}, {16, 20, 0, 100}, {16, 200, 10, 0}};
    for (const auto& c : cases)
    {
        const ScrollBarGeometry geometry = scrollBarGeometry(c.w, c.h, c.min, c.max, c.min, c.max);
        EXPECT_EQ(0.f, geometry.thumb.width) << c.h << " " << c.max;
        EXPECT_EQ(0.f, geometry.unitsPerPixel) << c.h << " " << c.max;
    }
}

TEST(ScrollBarGeometry, SlowDragKeepsItsFractionUntilItMakesAUnit)
{
    const float unitsPerPixel = 100.f / 168.f;
    float pending = 0.f;
    int moved = 0;
    for (int sample = 0; sample < 168; ++sample)
    {
        // One pixel is worth about 0.595 units: the first sample moves nothing and leaves 0.595
        // pending, the second reaches 1.19, moves one unit and leaves 0.19.
        const DragStep step = dragStep(pending, 1.f, unitsPerPixel);
        moved += step.units;
        pending = step.pending;
        ASSERT_LT(std::abs(pending), 1.f);
    }
    // 168 one-pixel samples cross the whole track: the whole range, not one unit lost.
    EXPECT_NEAR(100, moved, 1);
    // Backward drags are cut towards zero: -3 * 0.5 = -1.5 gives -1 unit and leaves -0.5, so the
    // remainder keeps the sign of the movement.
    const DragStep back = dragStep(0.f, -3.f, 0.5f);
    EXPECT_EQ(-1, back.units);
    EXPECT_FLOAT_EQ(-0.5f, back.pending);
}

TEST(StaticWordWrap, PiecesByCharacterCount)
{
    // The character width is the measured average plus one: 180 / 30 + 1 = 7. A line of 100 then
    // holds 100 / 7 = 14 characters, and 30 characters need 3 pieces. A piece is never longer than
    // the text, hence 4 and not 16 in the third row.
    const struct
    {
        int characters, measured, client, charWidth, perPiece, pieces;
    } cases[] = {
        {30, 180, 100, 7, 14, 3},  // 14, 14 and 2 characters
        {11, 44, 25, 5, 5, 3},     // 5, 5 and 1
        {4, 20, 100, 6, 4, 1},     // fits on one line
        {10, 0, 100, 0, 0, 0},     // measured at width 0
        {0, 0, 100, 0, 0, 0},      // empty paragraph
        {10, 100, 5, 11, 0, 0},    // not one character fits
    };
    for (const auto& c : cases)
    {
        const WrapPieces wrap = wrapPieces(c.characters, c.measured, c.client);
        EXPECT_EQ(c.charWidth, wrap.charWidth) << c.characters;
        EXPECT_EQ(c.perPiece, wrap.perPiece) << c.characters;
        EXPECT_EQ(c.pieces, wrap.pieces) << c.characters;
    }
    EXPECT_EQ(1, alignmentOffset(ALIGNMENT::CENTER, 100.f, 98.f));
    // A value outside the enumeration falls back to offset 0.
    EXPECT_EQ(0, alignmentOffset(ALIGNMENT(7), 100.f, 20.f));
    EXPECT_EQ(80, alignmentOffset(ALIGNMENT::BOTTOM_RIGHT, 100.f, 20.f));
}

TEST(SliderGeometry, ValueFromThePointerAndKnobPlace)
{
    // The automatic direction follows the longer side. Horizontally the value grows to the right,
    // vertically it grows upwards, so y = 50 of 200 gives 0.75. The two explicit directions in the
    // table turn that round, and pointers outside the control are clamped.
    const struct
    {
        float x, y, w, h;
        SLIDER_DIRECTION direction;
        float expected;
    } cases[] = {
        {50, 10, 200, 20, SLIDER_AUTOMATIC, 0.25f},          {250, 10, 200, 20, SLIDER_AUTOMATIC, 1.f},
        {-5, 10, 200, 20, SLIDER_AUTOMATIC, 0.f},            {10, 50, 20, 200, SLIDER_AUTOMATIC, 0.75f},
        {50, 10, 200, 20, SLIDER_HORIZONTAL_RIGHT, 0.75f},   {10, 50, 20, 200, SLIDER_VERTICAL_TOP, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, sliderValueAt(c.x, c.y, c.w, c.h, c.direction, 0.f, 1.f)) << c.x << " " << c.y;
    EXPECT_EQ(100, sliderKnobPosition(0.5f, 0.f, 1.f, true, 200, 0));
    // The knob stays 3 pixels away from both ends, and a value beyond the range is clamped first.
    // An empty range puts it at the start.
    EXPECT_EQ(197, sliderKnobPosition(5.f, 0.f, 1.f, true, 200, 0));
    EXPECT_EQ(3, sliderKnobPosition(0.f, 0.f, 1.f, true, 200, 0));
    EXPECT_EQ(3, sliderKnobPosition(0.5f, 1.f, 1.f, true, 200, 0));
    EXPECT_EQ(150, sliderKnobPosition(0.25f, 0.f, 1.f, false, 200, 0));
}

TEST(SliderGeometry, TheValueTextTellsAHundredthOfTheRangeApart)
{
    // The range picks the number of decimals: 0 for 100, 1 for 10, 2 for 1, 4 for 0.01, and 6 at
    // most. An empty range uses 2. Values outside the range are printed unclamped, and a negative
    // value that rounds to zero loses its sign.
    const struct
    {
        float current, min, max;
        const char* expected;
    } cases[] = {
        {0.5f, 0.f, 1.f, "0.50"},     {0.123f, 0.f, 1.f, "0.12"},  {1.f, 0.f, 1.f, "1.00"},
        {42.4f, 0.f, 100.f, "42"},    {2.5f, 0.f, 10.f, "2.5"},     {0.0042f, 0.f, 0.01f, "0.0042"},
        {5.f, 0.f, 1.f, "5.00"},      {-0.001f, 0.f, 1.f, "0.00"}, {-0.25f, -1.f, 1.f, "-0.25"},
        {0.5f, 1.f, 1.f, "0.50"},     {3.f, 0.f, 1e-6f, "3.000000"}, {1234.f, 0.f, 1e6f, "1234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, sliderValueText(c.current, c.min, c.max)) << c.current << " in " << c.min << ".." << c.max;
    EXPECT_EQ("nan", sliderValueText(std::nanf(""), 0.f, 1.f));
    EXPECT_EQ("-inf", sliderValueText(-INFINITY, 0.f, 1.f));
}

TEST(ButtonGeometry, FaceBandIsCentredWhenTheWindowIsTaller)
{
    // A label height of 13 gives a band of 18, centred at (40 - 18) / 2 = 11. At a height of 19
    // the face fills the window instead of leaving a spare pixel.
    expectFloatArea(buttonFace(100, 40, 13), 0, 11, 100, 18, "tall window");
    expectFloatArea(buttonFace(100, 19, 13), 0, 0, 100, 19, "one line high");
    expectFloatArea(buttonFace(100, 40, 0), 0, 17, 100, 6, "empty label");
}
