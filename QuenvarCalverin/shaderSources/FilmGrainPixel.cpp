#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The source plus noise proportional to it, or with BLEND_GRAIN the grain alone, which the pass's
        // blend state folds into the target as target x (1 + grain); RGB_NOISE gives each channel its own.
        constexpr char TEXT_START[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 timeVars;
    qvFloat4 filmParameters;
};

#ifndef BLEND_GRAIN
qvTexture2dDecl(baseTexture, 0);
qvSamplerDecl(defaultSampler, 0);
#endif

float grainRandom(qvFloat2 v)
{
    return qvFrac(sin(dot(v, qvFloat2(23.14069263277926, 2.665144142690225))) * 67890.1234);
}

)";
        constexpr char TEXT_END[] = R"(#ifdef BLEND_GRAIN
    qvFloat4 base = qvFloat4(0.0, 0.0, 0.0, 1.0);
    qvFloat3 colourOffset = qvFloat3(1.0, 1.0, 1.0);
#else
    qvFloat4 base = qvSample(baseTexture, defaultSampler, uv);
    qvFloat3 colourOffset = base.rgb;
#endif
    // 0 to 1 over each cycle of the time slot.
    float t = timeVars.y / timeVars.x;
    float seed = grainRandom(qvFloat2(t, t));
    float x = grainRandom(uv + qvFloat2(seed, seed));
#ifdef RGB_NOISE
    float y = grainRandom(qvFloat2(x, uv.x + t));
    float z = grainRandom(qvFloat2(y, uv.y + t));
    base.rgb = base.rgb + qvFloat3(x, y, z) * filmParameters.x * colourOffset;
#else
    base.rgb = base.rgb + qvFloat3(x, x, x) * filmParameters.x * colourOffset;
#endif

#ifdef QV_HLSL
    return base;
#else
    OUT_COLOR = base;
#endif
}
	)";
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_ENTRY.text, TEXT_END);
    }

    extern const ShaderPiece FILM_GRAIN_PIXEL = makePiece(TEXT.text);
}
