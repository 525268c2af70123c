/*
 * Derives companion, blended and depth-shaded colours from a float RGBA colour, and turns channels
 * into 0-255 integers. The source colour stays unchanged, and of the colour operations here only
 * mix can alter alpha.
 */
#include <QuenvarWinUi/Color.h>

namespace qvWinUi
{
    namespace
    {
        constexpr float DEPTH_SHADES[] = {0.f, 0.05f, 0.09f, 0.13f, 0.17f, 0.21f, 0.25f, 0.29f, 0.32f, 0.35f};
        constexpr uint32_t DEPTH_SHADE_COUNT = sizeof(DEPTH_SHADES) / sizeof(DEPTH_SHADES[0]);
    }

    uint32_t Color::to255(float channel)
    {
        // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 128. NaN fails both
        // comparisons and ends as 0.
        double value = double(channel) * 255.0 + 0.5;
        if (value > 255.0)
            value = 255.0;
        // Negative channels are outside the defined range; they read as 0 rather than wrapping.
        if (!(value > 0.0))
            return 0;
        return uint32_t(value);
    }

    Color Color::getAssociateColor(float factor) const
    {
        // A factor of 1.25 gives a limit of 0.8: a grey of 0.4 becomes 0.5, while 0.9 becomes
        // 0.72.
        const float limit = 1.f / factor;
        if (_r <= limit && _g <= limit && _b <= limit)
            return Color(_r * factor, _g * factor, _b * factor, _a);
        return Color(_r * limit, _g * limit, _b * limit, _a);
    }

    Color Color::mix(const Color& other, float factor) const
    {
        if (factor <= 0.f)
            return *this;
        if (factor >= 1.f)
            return other;
        const float keep = 1.f - factor;
        return Color(_r * keep + other._r * factor, _g * keep + other._g * factor, _b * keep + other._b * factor,
                     _a * keep + other._a * factor);
    }

    Color Color::getColorForDepth(uint32_t depth) const
    {
        // Depths past the end of the table keep its last shade, 0.35.
        const float shade = DEPTH_SHADES[depth < DEPTH_SHADE_COUNT ? depth : DEPTH_SHADE_COUNT - 1];
        const float keep = 1.f - shade;
        // At depth 1 a grey of 0.4 becomes 0.43 and one of 0.8 becomes 0.76.
        if (_r <= 0.5f && _g <= 0.5f && _b <= 0.5f)
            return Color(_r * keep + shade, _g * keep + shade, _b * keep + shade, _a);
        return Color(_r * keep, _g * keep, _b * keep, _a);
    }
}
