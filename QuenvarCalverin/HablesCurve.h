#pragma once

#include <QuenvarCalverin/CalverinApi.h>

namespace qvGraphics
{
    class ConstantBuffer;
}

namespace qvCalverin
{
    // The six user parameters of the Hable piecewise power curve: a toe, a linear middle and a shoulder.
    struct ToneMappingHablesCurveDescriptor
    {
        float toeLength = 0.05f;
        float toeStrength = 0.05f;
        float shoulderLength = 0.05f;
        float shoulderStrength = 0.1f;
        float shoulderAngle = 1.0f;
        float gamma = 1.0f;
    };

    // Computes the curve on the CPU, the values used unchanged, and writes the seven vectors the pixel
    // stage reads into pass memory slots 0 to 6 of the buffer (added when it has none): (1 / W, x0, x1, 1),
    // then per segment (toe, middle, shoulder) (offset x, offset y, scale x, scale y) and (ln A, B, 0, 1).
    // The curve is normalised so that the white point W maps to 1.
    QV_CALVERIN_API void bakeHablesCurve(const ToneMappingHablesCurveDescriptor& descriptor,
                                         qvGraphics::ConstantBuffer& buffer);
}
