#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMaths/Rectangle.h>

#include <cstdint>
#include <string>

namespace qvWinUi
{
    // The numbers behind the drawn controls: what the back-end paints and hit-tests, as plain arithmetic.
    namespace controlGeometry
    {
        struct ScrollBarGeometry
        {
            bool vertical = false;
            qvMaths::Rectangle firstArrow;
            qvMaths::Rectangle secondArrow;
            // Empty when the range or the track has no length.
            qvMaths::Rectangle thumb;
            // Range units per pixel of track; 0 without a thumb.
            float unitsPerPixel = 0.f;
        };

        constexpr int SCROLL_ARROW_LENGTH = 16;

        QV_WINUI_API ScrollBarGeometry scrollBarGeometry(int width, int height, int32_t min, int32_t max,
                                                        int32_t currentMin, int32_t currentMax);

        // A thumb drag in whole range units: the pending fraction of earlier samples is added, and what is
        // left below one unit stays pending, so that slow drags still move.
        struct DragStep
        {
            int32_t units = 0;
            float pending = 0.f;
        };
        QV_WINUI_API DragStep dragStep(float pending, float pixels, float unitsPerPixel);

        // Word wrap by character count: c is the average character width plus one, k characters per piece.
        struct WrapPieces
        {
            int charWidth = 0;
            int perPiece = 0;
            int pieces = 0;
        };
        // No pieces when the paragraph is empty, measured at width 0 or not one character fits.
        QV_WINUI_API WrapPieces wrapPieces(int characters, int measuredWidth, int clientWidth);

        // Offset of a block of the given extent inside the available one.
        QV_WINUI_API int alignmentOffset(ALIGNMENT alignment, float available, float block);

        // The value a slider takes for a point: the direction decides the axis and the growing end.
        QV_WINUI_API SLIDER_DIRECTION effectiveSliderDirection(SLIDER_DIRECTION direction, int width, int height);
        QV_WINUI_API float sliderValueAt(float x, float y, float width, float height, SLIDER_DIRECTION direction,
                                         float min, float max);
        // The knob's place along the slider's extent.
        QV_WINUI_API int sliderKnobPosition(float current, float min, float max, bool forward, int extent, int origin);
        // The value as the slider's tip writes it: as many decimals as tell a hundredth of the range apart
        // (two over 0 to 1, none over 0 to 100, at most six), the value as stored even outside the range.
        QV_WINUI_API std::string sliderValueText(float current, float min, float max);

        // The button's face: a band one text line plus 6 pixels high, centred when the window is taller.
        QV_WINUI_API qvMaths::Rectangle buttonFace(float width, float height, float labelHeight);
    }
}
