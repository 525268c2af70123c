/*
 * Assembles a single-pass pixel shader that smooths jagged edges in an already rendered image,
 * working from the brightness of neighbouring pixels. Texel loads first measure contrast around
 * the pixel, and a low-contrast pixel returns its own colour at once. Otherwise the shader decides
 * whether the edge runs horizontally or vertically, picks the side with the steeper change, and
 * walks both ways along the edge until the brightness departs from the pair's average. The
 * distances to the two ends give a shift across the edge, and one filtered read at the shifted
 * position is the result.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Edge-directed anti-aliasing from luma: the step table of each QUALITY_PRESET (39 without one), an
        // early exit where the local contrast is below the thresholds, the search along the edge for its ends,
        // and a resampling across the edge at the larger of the edge offset and the sub-pixel amount. Texel
        // loads clamp to the image, so that a border pixel compares with itself rather than with whatever a
        // load outside the texture returns. Written without helper functions, with macros instead.
        constexpr char TEXT_START[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 thresholdInfo;
    qvInt4 texInfo;
};

qvTexture2dDecl(inputTexture, 0);
qvSamplerDecl(inputSampler, 0);

#ifndef QUALITY_PRESET
#define QUALITY_PRESET 39
#endif

#if QUALITY_PRESET == 10
#define FXAA_STEP_COUNT 3
#define FXAA_STEPS 1.5, 3.0, 12.0
#elif QUALITY_PRESET == 11
#define FXAA_STEP_COUNT 4
#define FXAA_STEPS 1.0, 1.5, 3.0, 12.0
#elif QUALITY_PRESET == 12
#define FXAA_STEP_COUNT 5
#define FXAA_STEPS 1.0, 1.5, 2.0, 4.0, 12.0
#elif QUALITY_PRESET == 13
#define FXAA_STEP_COUNT 6
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 4.0, 12.0
#elif QUALITY_PRESET == 14
#define FXAA_STEP_COUNT 7
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 12.0
#elif QUALITY_PRESET == 15
#define FXAA_STEP_COUNT 8
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 12.0
#elif QUALITY_PRESET == 20
#define FXAA_STEP_COUNT 3
#define FXAA_STEPS 1.5, 2.0, 8.0
#elif QUALITY_PRESET == 21
#define FXAA_STEP_COUNT 4
#define FXAA_STEPS 1.0, 1.5, 2.0, 8.0
#elif QUALITY_PRESET == 22
#define FXAA_STEP_COUNT 5
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 8.0
#elif QUALITY_PRESET == 23
#define FXAA_STEP_COUNT 6
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 8.0
#elif QUALITY_PRESET == 24
#define FXAA_STEP_COUNT 7
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 3.0, 8.0
#elif QUALITY_PRESET == 25
#define FXAA_STEP_COUNT 8
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#elif QUALITY_PRESET == 26
#define FXAA_STEP_COUNT 9
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#elif QUALITY_PRESET == 27
#define FXAA_STEP_COUNT 10
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#elif QUALITY_PRESET == 28
#define FXAA_STEP_COUNT 11
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#elif QUALITY_PRESET == 29
#define FXAA_STEP_COUNT 12
#define FXAA_STEPS 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#else
#define FXAA_STEP_COUNT 12
#define FXAA_STEPS 1.0, 1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0
#endif

#ifdef QV_HLSL
static const float stepLengths[FXAA_STEP_COUNT] = {FXAA_STEPS};
#else
const float stepLengths[FXAA_STEP_COUNT] = float[FXAA_STEP_COUNT](FXAA_STEPS);
#endif

#ifdef LUMA_FROM_G_CHANNEL_ONLY
#define FXAA_LUMA(colour) ((colour).g)
#else
#define FXAA_LUMA(colour) dot((colour).rgb, qvFloat3(0.299, 0.587, 0.114))
#endif

#define FXAA_LOAD(offsetX, offsetY) qvLoad(inputTexture, qvInt3(clamp(position + qvInt2(offsetX, offsetY), qvInt2(0, 0), texInfo.xy - qvInt2(1, 1)), 0))
#define FXAA_SAMPLE_LUMA(at) FXAA_LUMA(qvSampleLevel(inputTexture, inputSampler, at, 0.0))

)";
        // The early exit compares range with the larger of thresholdInfo.y and lumaMax *
        // thresholdInfo.x: with 0.05 and 0.125, a lumaMax of 0.8 gives a limit of 0.1. The
        // sub-pixel term measures how far the centre lies from its weighted neighbourhood. A lone
        // bright pixel of luma 1 among zeros has subpixelA -1 and subpixelC 1, so the amount is
        // the whole of thresholdInfo.z. For a vertical edge lumaN and lumaS are overwritten with
        // the west and east values, so the direction and sub-pixel sums, which need the originals,
        // must come before that.
        constexpr char TEXT_END[] = R"(
#define FXAA_OUTPUT(colour) return colour

float4 main(PixelInput input) : SV_TARGET
{
    qvFloat2 uv = input.uvs;
#else
in vec2 PIX_TEXCOORD;
out vec4 OUT_COLOR;

#define FXAA_OUTPUT(colour) OUT_COLOR = colour; return

void main()
{
    qvFloat2 uv = PIX_TEXCOORD;
#endif
    qvFloat2 texel = qvFloat2(1.0 / float(texInfo.x), 1.0 / float(texInfo.y));
    qvInt2 position = qvInt2(int(float(texInfo.x) * uv.x), int(float(texInfo.y) * uv.y));

    qvFloat4 centre = FXAA_LOAD(0, 0);
    float lumaM = FXAA_LUMA(centre);
    float lumaN = FXAA_LUMA(FXAA_LOAD(0, -1));
    float lumaS = FXAA_LUMA(FXAA_LOAD(0, 1));
    float lumaW = FXAA_LUMA(FXAA_LOAD(-1, 0));
    float lumaE = FXAA_LUMA(FXAA_LOAD(1, 0));
    float lumaNW = FXAA_LUMA(FXAA_LOAD(-1, -1));
    float lumaSE = FXAA_LUMA(FXAA_LOAD(1, 1));

    float lumaMax = max(max(max(lumaN, lumaS), max(lumaW, lumaE)), lumaM);
    float lumaMin = min(min(min(lumaN, lumaS), min(lumaW, lumaE)), lumaM);
    float range = lumaMax - lumaMin;
    if (range < max(thresholdInfo.y, lumaMax * thresholdInfo.x))
    {
        FXAA_OUTPUT(centre);
    }

    float lumaNE = FXAA_LUMA(FXAA_LOAD(1, -1));
    float lumaSW = FXAA_LUMA(FXAA_LOAD(-1, 1));
    float edgeHorizontal = 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) + abs(lumaNE + lumaSE - 2.0 * lumaE) +
                           abs(lumaNW + lumaSW - 2.0 * lumaW);
    float edgeVertical = 2.0 * abs(lumaW + lumaE - 2.0 * lumaM) + abs(lumaNW + lumaNE - 2.0 * lumaN) +
                         abs(lumaSW + lumaSE - 2.0 * lumaS);
    bool horizontal = edgeHorizontal >= edgeVertical;

    float subpixelA = (2.0 * (lumaN + lumaS + lumaW + lumaE) + lumaNW + lumaSW + lumaNE + lumaSE) / 12.0 - lumaM;
    float subpixelC = qvSaturate(abs(subpixelA) / range);
    float subpixelB = (3.0 - 2.0 * subpixelC) * subpixelC * subpixelC;
    float subpixelAmount = subpixelB * subpixelB * thresholdInfo.z;

    float stepAcross = texel.y;
    qvFloat2 along = qvFloat2(texel.x, 0.0);
    if (!horizontal)
    {
        lumaN = lumaW;
        lumaS = lumaE;
        stepAcross = texel.x;
        along = qvFloat2(0.0, texel.y);
    }

    float gradientN = lumaN - lumaM;
    float gradientS = lumaS - lumaM;
    bool pairN = abs(gradientN) >= abs(gradientS);
    if (pairN)
    {
        stepAcross = -stepAcross;
    }
    float gradientScaled = 0.25 * max(abs(gradientN), abs(gradientS));
    float halfPairLuma = 0.5 * (lumaM + (pairN ? lumaN : lumaS));
    bool localBelowZero = lumaM - halfPairLuma < 0.0;

    qvFloat2 start = uv;
    if (horizontal)
    {
        start.y += 0.5 * stepAcross;
    }
    else
    {
        start.x += 0.5 * stepAcross;
    }
    qvFloat2 endN = start - along * stepLengths[0];
    qvFloat2 endP = start + along * stepLengths[0];
    float lumaEndN = FXAA_SAMPLE_LUMA(endN) - halfPairLuma;
    float lumaEndP = FXAA_SAMPLE_LUMA(endP) - halfPairLuma;
    bool doneN = abs(lumaEndN) >= gradientScaled;
    bool doneP = abs(lumaEndP) >= gradientScaled;
    for (int stepIndex = 1; stepIndex < FXAA_STEP_COUNT; ++stepIndex)
    {
        if (doneN && doneP)
        {
            break;
        }
        if (!doneN)
        {
            endN -= along * stepLengths[stepIndex];
        }
        if (!doneP)
        {
            endP += along * stepLengths[stepIndex];
        }
        if (stepIndex + 1 < FXAA_STEP_COUNT)
        {
            if (!doneN)
            {
                lumaEndN = FXAA_SAMPLE_LUMA(endN) - halfPairLuma;
                doneN = abs(lumaEndN) >= gradientScaled;
            }
            if (!doneP)
            {
                lumaEndP = FXAA_SAMPLE_LUMA(endP) - halfPairLuma;
                doneP = abs(lumaEndP) >= gradientScaled;
            }
        }
    }

    float distanceN = horizontal ? uv.x - endN.x : uv.y - endN.y;
    float distanceP = horizontal ? endP.x - uv.x : endP.y - uv.y;
    float spanLength = distanceN + distanceP;
    bool goodN = (lumaEndN < 0.0) != localBelowZero;
    bool goodP = (lumaEndP < 0.0) != localBelowZero;
    bool nearerN = distanceN < distanceP;
    bool good = nearerN ? goodN : goodP;
    float edgeOffset = good ? 0.5 - min(distanceN, distanceP) / spanLength : 0.0;
    float finalOffset = max(edgeOffset, subpixelAmount);

    qvFloat2 finalUv = uv;
    if (horizontal)
    {
        finalUv.y += finalOffset * stepAcross;
    }
    else
    {
        finalUv.x += finalOffset * stepAcross;
    }
    FXAA_OUTPUT(qvSampleLevel(inputTexture, inputSampler, finalUv, 0.0));
}
	)";
        // TEXT_START closes all its conditionals, so the #else in TEXT_END belongs to one that
        // UV_PIXEL_INPUT must leave open, and that text must also supply PixelInput with its uvs
        // member. Under GLSL, FXAA_OUTPUT expands to two statements, an assignment and a return.
        // Keep its uses inside braces, since after an unbraced if the return would run
        // unconditionally. FXAA_LOAD refers to a local named position, which has to be declared
        // before the first load. Reads after the early exit name mip 0 explicitly, so they need no
        // screen-space derivatives inside divergent branches.
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_INPUT, TEXT_END);
    }

    // The search starts half a texel across the edge, where a linear sampler returns the average
    // of the two pixels, comparable with halfPairLuma. Steps are in texels: preset 10 samples at
    // 1.5 and 4.5, then moves to 16.5 without sampling, so the last luma read still decides the
    // sign test. With ends 2 and 6 texels away, the edge offset is 0.5 - 2 / 8 = 0.25 texel
    // towards the steeper side. It becomes 0 when the nearer end deviates from the average in the
    // same direction as the centre, leaving just the sub-pixel amount.
    extern const ShaderPiece FXAA_PIXEL = makePiece(TEXT.text);
}
