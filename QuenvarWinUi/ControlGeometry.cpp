/*
 * Computes the positions, sizes and values behind scroll bars, wrapped text, sliders and buttons.
 * The functions keep no state: a caller passes in sizes and ranges and gets numbers back, and for
 * a drag it must carry the pending fraction from one call to the next itself. The slider functions
 * share one convention, in which a forward direction has its minimum at the left or top end and
 * the others mirror the fraction.
 */
#include <QuenvarWinUi/ControlGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qvWinUi
{
    namespace controlGeometry
    {
        ScrollBarGeometry scrollBarGeometry(int w, int h, int32_t min, int32_t max, int32_t currentMin,
                                            int32_t currentMax)
        {
            ScrollBarGeometry geometry;
            // A square bar counts as horizontal.
            geometry.vertical = w < h;
            const float arrow = float(SCROLL_ARROW_LENGTH);
            // Converting before subtracting avoids the integer overflow that a range close to the
            // full int32_t span would cause.
            const float range = float(max) - float(min);
            const float start = float(currentMin) - float(min);
            const float length = float(currentMax) - float(currentMin);
            if (geometry.vertical)
            {
                geometry.firstArrow = qvMaths::Rectangle(0.f, 0.f, float(w), arrow);
                geometry.secondArrow = qvMaths::Rectangle(0.f, float(h) - arrow, float(w), arrow);
                const float track = float(h) - 2.f * arrow;
                const float margin = float(int(float(w) * 0.1f));
                if (range > 0.f && track > 0.f)
                {
                    // For a 16 by 232 bar over 0 to 100 showing 25 to 50, the track is 232 - 32 =
                    // 200, so the thumb starts at 16 + 25 * 200 / 100 = 66, is 50 long, and one
                    // pixel stands for 0.5 units.
                    geometry.thumb = qvMaths::Rectangle(margin, arrow + start * track / range, float(w) - 2.f * margin,
                                                        length * track / range);
                    geometry.unitsPerPixel = range / track;
                }
            }
            else
            {
                geometry.firstArrow = qvMaths::Rectangle(0.f, 0.f, arrow, float(h));
                geometry.secondArrow = qvMaths::Rectangle(float(w) - arrow, 0.f, arrow, float(h));
                const float track = float(w) - 2.f * arrow;
                const float margin = float(int(float(h) * 0.1f));
                if (range > 0.f && track > 0.f)
                {
                    geometry.thumb = qvMaths::Rectangle(arrow + start * track / range, margin, length * track / range,
                                                        float(h) - 2.f * margin);
                    geometry.unitsPerPixel = range / track;
                }
            }
            return geometry;
        }

        DragStep dragStep(float pending, float pixels, float unitsPerPixel)
        {
            const float units = pending + pixels * unitsPerPixel;
            DragStep step;
            // Truncating toward zero treats both drag directions alike: 1.5 gives 1 unit with 0.5
            // pending, and -1.5 gives -1 with -0.5 pending.
            step.units = int32_t(std::trunc(units));
            step.pending = units - float(step.units);
            return step;
        }

        WrapPieces wrapPieces(int n, int measuredWidth, int clientWidth)
        {
            WrapPieces wrap;
            if (n <= 0 || measuredWidth == 0)
                return wrap;
            // Ten characters measured at 65 pixels give 65 / 10 + 1 = 7 per character. A client
            // width of 30 then holds 4 per piece, which makes 3 pieces. The added one also keeps
            // the divisor below from being zero.
            wrap.charWidth = measuredWidth / n + 1;
            wrap.perPiece = std::min(clientWidth / wrap.charWidth, n);
            if (wrap.perPiece <= 0)
            {
                wrap.perPiece = 0;
                return wrap;
            }
            wrap.pieces = (n + wrap.perPiece - 1) / wrap.perPiece;
            return wrap;
        }

        // A block larger than the available space gives a negative offset when centred or aligned
        // to the end: 10 available and a block of 14 give -2 and -4.
        int alignmentOffset(ALIGNMENT alignment, float available, float block)
        {
            switch (alignment)
            {
            case ALIGNMENT::CENTER: return int((available - block) * 0.5f);
            case ALIGNMENT::BOTTOM_RIGHT: return int(available - block);
            default: return 0;
            }
        }

        SLIDER_DIRECTION effectiveSliderDirection(SLIDER_DIRECTION direction, int width, int height)
        {
            if (direction == SLIDER_AUTOMATIC)
                return width >= height ? SLIDER_HORIZONTAL_LEFT : SLIDER_VERTICAL_BOTTOM;
            return direction;
        }

        namespace
        {
            bool isHorizontal(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_HORIZONTAL_RIGHT; }
            bool isForward(SLIDER_DIRECTION d) { return d == SLIDER_HORIZONTAL_LEFT || d == SLIDER_VERTICAL_TOP; }
        }

        // Points outside the slider are clamped to its ends. At x = 50 of 200 over 0 to 100,
        // SLIDER_HORIZONTAL_LEFT gives 25 and SLIDER_HORIZONTAL_RIGHT gives 75.
        float sliderValueAt(float x, float y, float width, float height, SLIDER_DIRECTION direction, float min,
                            float max)
        {
            const SLIDER_DIRECTION effective = effectiveSliderDirection(direction, int(width), int(height));
            float t = 0.f;
            if (isHorizontal(effective))
                t = width > 0.f ? std::clamp(x, 0.f, width) / width : 0.f;
            else
                t = height > 0.f ? std::clamp(y, 0.f, height) / height : 0.f;
            if (!isForward(effective))
                t = 1.f - t;
            return min + (max - min) * t;
        }

        int sliderKnobPosition(float current, float min, float max, bool forward, int extent, int origin)
        {
            int k = 0;
            // A range that is empty, reversed or nearly zero skips the division, and the knob
            // rests at the low limit.
            if (max - min >= 0.0000001f)
            {
                const float v = std::clamp(current, min, max);
                float t = (v - min) / (max - min);
                if (!forward)
                    t = 1.f - t;
                k = int(float(extent) * t) + origin;
            }
            // Keeps the knob 3 pixels from both ends. The upper limit is applied last, so it wins
            // when the extent is below 6: an extent of 4 gives 1.
            k = std::max(k, 3);
            return std::min(k, extent - 3);
        }

        std::string sliderValueText(float current, float min, float max)
        {
            // Handled apart from snprintf so that the spelling of these values does not depend on
            // the platform.
            if (std::isnan(current))
                return "nan";
            if (std::isinf(current))
                return current > 0.f ? "inf" : "-inf";
            // Subtracting as double keeps two very large float limits from overflowing to
            // infinity.
            const double range = std::fabs(double(max) - double(min));
            int decimals = 2;
            if (std::isfinite(range) && range >= 0.0000001)
                // A range given as a float (0.01 is stored a little below it) counts as the decimal it stands for.
                decimals = std::clamp(2 - int(std::floor(std::log10(range) + 0.0001)), 0, 6);
            // Large enough for any finite float: 39 digits, a sign, the point and 6 decimals take
            // 47 characters.
            char text[64];
            std::snprintf(text, sizeof(text), "%.*f", decimals, double(current));
            // A value that rounds to zero from below reads "-0.00"; the tip says what the user sees: zero.
            if (std::strtod(text, nullptr) == 0.0 && text[0] == '-')
                return text + 1;
            return text;
        }

        qvMaths::Rectangle buttonFace(float width, float height, float labelHeight)
        {
            qvMaths::Rectangle face(0.f, 0.f, width, height);
            // A label height of 15.6 gives a band of 21. In a window 50 high, half is 10, so the
            // face starts at 25 - 10 = 15 and is 20 high; halving and doubling makes an odd band
            // one pixel smaller. A window no taller than the band is filled completely.
            const float band = 6.f + std::trunc(labelHeight);
            if (height > band)
            {
                const float half = std::trunc(band * 0.5f);
                face.y = std::trunc(height * 0.5f) - half;
                face.height = 2.f * half;
            }
            return face;
        }
    }
}
