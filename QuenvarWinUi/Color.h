#pragma once

#include <QuenvarWinUi/WinUiApi.h>

#include <cstdint>

namespace qvWinUi
{
    // RGBA colour as floats, normally in 0..1; nothing is clamped on construction or in the arithmetic.
    class QV_WINUI_API Color
    {
    public:
        Color() = default;
        Color(float r, float g, float b, float a) : _r(r), _g(g), _b(b), _a(a) {}
        Color(double r, double g, double b, double a) : Color(float(r), float(g), float(b), float(a)) {}
        // Integer channels are on the 0-255 scale.
        Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : Color(from255(r), from255(g), from255(b), from255(a)) {}
        Color(uint32_t r, uint32_t g, uint32_t b, uint32_t a) : Color(from255(r), from255(g), from255(b), from255(a)) {}
        Color(int32_t r, int32_t g, int32_t b, int32_t a) : Color(from255(r), from255(g), from255(b), from255(a)) {}
        Color(uint64_t r, uint64_t g, uint64_t b, uint64_t a) : Color(from255(r), from255(g), from255(b), from255(a)) {}
        Color(int64_t r, int64_t g, int64_t b, int64_t a) : Color(from255(r), from255(g), from255(b), from255(a)) {}
        Color(const Color&) = default;
        Color& operator=(const Color&) = default;

        float getR() const { return _r; }
        float getG() const { return _g; }
        float getB() const { return _b; }
        float getA() const { return _a; }

        // The channel on the 0-255 scale, rounded, capped at 255.
        uint32_t getR255() const { return to255(_r); }
        uint32_t getG255() const { return to255(_g); }
        uint32_t getB255() const { return to255(_b); }
        uint32_t getA255() const { return to255(_a); }

        // A brighter companion when there is room (every channel at most 1 / factor), else a darker one.
        Color getAssociateColor(float factor) const;
        Color mix(const Color& other, float factor) const;
        // Nested panels: lighter with depth on a dark colour, darker on a light one.
        Color getColorForDepth(uint32_t depth) const;
        Color operator*(float factor) const { return Color(_r * factor, _g * factor, _b * factor, _a * factor); }

    private:
        template <class T>
        static float from255(T value)
        {
            return float(value) / 255.f;
        }
        static uint32_t to255(float channel);

        float _r = 0.f;
        float _g = 0.f;
        float _b = 0.f;
        float _a = 1.f;
    };
}
