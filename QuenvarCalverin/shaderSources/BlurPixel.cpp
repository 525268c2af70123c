#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // One direction of the separable blur. The effect writes the kernel's merged taps over the marker
        // before compiling, so the arrays are constants of the program: each tap i reads two bilinear samples
        // at 2 i + OFFSETS[i] texels on either side (one less with an even radius, whose centre is a tap of its
        // own). With ALPHA_PLANES only samples of the centre's alpha count, and the sum is renormalised.
        constexpr char TEXT_START[] = R"(

// Will get replaced during source creation in the effect
QV_BLUR_DEFINES

#ifdef QV_HLSL
static const float OFFSETS[OFFSET_COUNT] = {OFFSET_FACTORS};
static const float WEIGHTS[WEIGHT_COUNT] = {WEIGHT_FACTORS};
#else
const float OFFSETS[OFFSET_COUNT] = float[OFFSET_COUNT](OFFSET_FACTORS);
const float WEIGHTS[WEIGHT_COUNT] = float[WEIGHT_COUNT](WEIGHT_FACTORS);
#endif

qvConstantBufferDecl(PassConstants, 0)
{
    qvFloat4 texturePixOffsets;
};

#define PIX_OFFSET_X texturePixOffsets.x
#define PIX_OFFSET_Y texturePixOffsets.y

qvTexture2dDecl(sourceTexture, 0);
qvSamplerDecl(sourceSampler, 0);

)";
        constexpr char TEXT_END[] = R"(#ifdef HORIZONTAL
    qvFloat2 stepVector = qvFloat2(PIX_OFFSET_X, 0.0);
#else
    qvFloat2 stepVector = qvFloat2(0.0, PIX_OFFSET_Y);
#endif
    qvFloat4 centre = qvSample(sourceTexture, sourceSampler, uv);
    float referenceAlpha = centre.a;
#ifdef EVEN_RADIUS
    qvFloat4 result = centre * WEIGHTS[0];
    int start = 1;
    float recentring = -1.0;
    float planeWeight = WEIGHTS[0];
#else
    qvFloat4 result = qvFloat4(0.0, 0.0, 0.0, 0.0);
    int start = 0;
    float recentring = 0.0;
    float planeWeight = 0.0;
#endif
    for (int i = start; i < SAMPLE_COUNT; ++i)
    {
        float distance = 2.0 * float(i) + OFFSETS[i] + recentring;
        qvFloat4 plus = qvSample(sourceTexture, sourceSampler, uv + stepVector * distance);
        qvFloat4 minus = qvSample(sourceTexture, sourceSampler, uv - stepVector * distance);
#ifdef ALPHA_PLANES
        if (abs(plus.a - referenceAlpha) < 0.00001)
        {
            result += plus * WEIGHTS[i];
            planeWeight += WEIGHTS[i];
        }
        if (abs(minus.a - referenceAlpha) < 0.00001)
        {
            result += minus * WEIGHTS[i];
            planeWeight += WEIGHTS[i];
        }
#else
        result += (plus + minus) * WEIGHTS[i];
#endif
    }
#ifdef ALPHA_PLANES
#ifdef EVEN_RADIUS
    result = result / planeWeight;
#else
    if (planeWeight < 0.00001)
        result = centre;
    else
        result = result / planeWeight;
#endif
#endif
#ifndef PRESERVE_ALPHA
#ifdef VERTICAL
    result.a = 1.0;
#endif
#endif

)";
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_ENTRY.text, TEXT_END, RESULT_PIXEL_EXIT);
    }

    extern const ShaderPiece BLUR_PIXEL = makePiece(TEXT.text);
}
