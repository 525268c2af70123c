/*
 * Turns six tone-mapping parameters into three joined power curves and writes them to a constant
 * buffer. The joins are first placed in the curve's own units, then x is divided by W, and gamma
 * is folded into each segment. The toe and shoulder are fitted to the middle's value and slope at
 * the joins, and everything is finally scaled so that x = 1 gives 1.
 */
#include <QuenvarCalverin/HablesCurve.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarMaths/Vector.h>

#include <algorithm>
#include <cmath>

namespace qvCalverin
{
    namespace
    {
        // y = offsetY + scaleY × A × ((x − offsetX) × scaleX)^B, zero power where the base is not positive.
        struct Segment
        {
            // Scales of -1 mirror the power curve, which is how the shoulder bends down from its
            // end point.
            float offsetX = 0.0f;
            float offsetY = 0.0f;
            float scaleX = 1.0f;
            float scaleY = 1.0f;
            float lnA = 0.0f;
            float B = 1.0f;

            float evaluate(float x) const
            {
                const float t = (x - offsetX) * scaleX;
                const float y = t > 0.0f ? std::exp(lnA + B * std::log(t)) : 0.0f;
                return offsetY + y * scaleY;
            }
        };
    }

    void bakeHablesCurve(const ToneMappingHablesCurveDescriptor& descriptor, qvGraphics::ConstantBuffer& buffer)
    {
        // The joins of the toe and the shoulder with the linear middle, in the curve's own units.
        float x0 = descriptor.toeLength / 2.0f;
        // With the defaults, x0 is 0.025 and y0 is 0.95 x 0.025 = 0.02375.
        float y0 = (1.0f - descriptor.toeStrength) * x0;
        const float remaining = 1.0f - y0;
        const float offset = (1.0f - descriptor.shoulderLength) * remaining;
        float x1 = x0 + offset;
        float y1 = y0 + offset;
        // A shoulderStrength of 0 adds nothing to W; the default 0.1 adds 2^0.1 - 1, about 0.072,
        // giving W of about 1.073.
        const float W = x0 + remaining + (std::pow(2.0f, descriptor.shoulderStrength) - 1.0f);
        float overshootX = 2.0f * W * descriptor.shoulderAngle * descriptor.shoulderStrength;
        float overshootY = 0.5f * descriptor.shoulderAngle * descriptor.shoulderStrength;
        const float g = descriptor.gamma;

        x0 /= W;
        x1 /= W;
        overshootX /= W;

        // A shoulderLength of 1 leaves the middle without length, so both joins coincide and the
        // slope falls back to 1 instead of dividing by zero.
        const float m = x1 != x0 ? (y1 - y0) / (x1 - x0) : 1.0f;
        const float b = y0 - m * x0;
        Segment segments[3];
        Segment& toe = segments[0];
        Segment& middle = segments[1];
        Segment& shoulder = segments[2];
        // Rewrites (m x + b)^g as a Segment: m moves into lnA as g ln m, and b becomes a shift
        // along x.
        middle.offsetX = -b / m;
        middle.lnA = g * std::log(m);
        middle.B = g;

        // The derivative of (m x + b)^g at each join, which the neighbouring segment must match to
        // avoid a kink.
        const float toeSlope = g * m * std::pow(m * x0 + b, g - 1.0f);
        const float shoulderSlope = g * m * std::pow(m * x1 + b, g - 1.0f);

        // The floor keeps y0 above zero, since the toe divides by it and takes its logarithm.
        y0 = std::max(0.00001f, std::pow(y0, g));
        y1 = std::max(0.00001f, std::pow(y1, g));
        overshootY = std::pow(1.0f + overshootY, g) - 1.0f;

        // For A x^B, slope times x over y equals B; lnA then makes the toe pass through (x0, y0).
        toe.B = toeSlope * x0 / y0;
        toe.lnA = std::log(y0) - toe.B * std::log(x0);

        const float sx = 1.0f + overshootX - x1;
        const float sy = 1.0f + overshootY - y1;
        shoulder.B = shoulderSlope * sx / sy;
        shoulder.lnA = std::log(sy) - shoulder.B * std::log(sx);
        shoulder.offsetX = 1.0f + overshootX;
        shoulder.offsetY = 1.0f + overshootY;
        shoulder.scaleX = -1.0f;
        shoulder.scaleY = -1.0f;

        const float white = 1.0f / shoulder.evaluate(1.0f);
        for (Segment& segment : segments)
        {
            // Scaling both offset and scale multiplies the whole result, so lnA and B can stay as
            // they are.
            segment.offsetY *= white;
            segment.scaleY *= white;
        }

        // A buffer that has slot 0 is reused, so baking again does not add seven more slots.
        if (buffer.getPassMemorySlotReadOnly(0) == nullptr)
            for (int slot = 0; slot < 7; ++slot)
                buffer.addPassMemorySlot();
        const auto write = [&buffer](unsigned int slot, const qvMaths::Vector& value) {
            if (qvGraphics::ShaderPassMemorySlot* memory = buffer.getPassMemorySlot(slot))
                memory->setFromVector(value);
        };
        write(0, qvMaths::Vector(1.0f / W, x0, x1, 1.0f));
        for (unsigned int index = 0; index < 3; ++index)
        {
            const Segment& segment = segments[index];
            // The toe takes slots 1 and 2, the middle 3 and 4, the shoulder 5 and 6.
            write(1 + 2 * index, qvMaths::Vector(segment.offsetX, segment.offsetY, segment.scaleX, segment.scaleY));
            write(2 + 2 * index, qvMaths::Vector(segment.lnA, segment.B, 0.0f, 1.0f));
        }
    }
}
