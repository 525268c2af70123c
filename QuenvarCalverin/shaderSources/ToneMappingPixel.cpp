/*
 * The stage brings a high-range colour into displayable range with the curve its defines select,
 * leaving alpha as sampled. TEXT_START declares the resources and the Hable helpers,
 * UV_PIXEL_ENTRY opens main with uv set, and TEXT_END samples, applies the curve and closes main.
 * The curve blocks stand one after another on the same colour, so defining two would apply both in
 * turn. ACES needs ODT_SRGB beside it, because its result is written to the colour only there.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // One of REINHARD, HABLES or ACES (with ODT_SRGB), optionally LUMINANCE. Reinhard and ACES are written
        // straight in main, without calls or conditional expressions, so that every HLSL compiler takes them;
        // the Hable curve needs its helper functions. The engine's matrices are stored row by row: HLSL is
        // told so before the look transform is declared.
        constexpr char TEXT_START[] = R"(

#ifdef QV_HLSL
#pragma pack_matrix(row_major)
#endif

qvTexture2dDecl(sourceTexture, 0);
qvSamplerDecl(defaultSampler, 0);

qvConstantBufferDecl(constants, 0)
{
#ifdef REINHARD
    qvFloat4 samplingVars;
#endif
#ifdef HABLES
    qvFloat4 fullCurveParams;
    qvFloat4 segmentParams[6];
#endif
#ifdef ACES
    qvFloat4x4 lookTransform;
#endif
};

#ifdef HABLES
// offset y + scale y x A x ((x - offset x) x scale x)^B, nothing of the power where its base is not positive.
float hablesSegment(float x, qvFloat4 shape, qvFloat4 power)
{
    float t = (x - shape.x) * shape.z;
    float y = 0.0;
    if (t > 0.0)
    {
        y = exp(power.x + power.y * log(t));
    }
    return shape.y + y * shape.w;
}

float hablesCurve(float value)
{
    float x = value * fullCurveParams.x;
    float result = 0.0;
    if (x < fullCurveParams.y)
    {
        result = hablesSegment(x, segmentParams[0], segmentParams[1]);
    }
    else if (x < fullCurveParams.z)
    {
        result = hablesSegment(x, segmentParams[2], segmentParams[3]);
    }
    else
    {
        result = hablesSegment(x, segmentParams[4], segmentParams[5]);
    }
    return result;
}
#endif

)";
        // Reinhard maps the white point to 1: for a channel of 2 and a white of 2 it gives 2 * (1
        // + 2/4) / (1 + 2) = 1. White is a divisor, so it must not be 0. With LUMINANCE one factor
        // scales all three channels, which keeps their ratios and so the hue. In the Hable curve
        // above, a scaled value equal to a boundary belongs to the segment after it.
        constexpr char TEXT_END[] = R"(    qvFloat4 colour = qvSample(sourceTexture, defaultSampler, uv);
    qvFloat3 lumaWeights = qvFloat3(0.2126, 0.7152, 0.0722);

#ifdef REINHARD
    qvFloat3 white = samplingVars.xyz;
#ifdef LUMINANCE
    float lumaIn = dot(colour.rgb, lumaWeights);
    float lumaWhite = dot(white, lumaWeights);
    colour.rgb = colour.rgb * ((1.0 + lumaIn / (lumaWhite * lumaWhite)) / (1.0 + lumaIn));
#else
    colour.rgb = colour.rgb * (qvFloat3(1.0, 1.0, 1.0) + colour.rgb / (white * white)) /
                 (qvFloat3(1.0, 1.0, 1.0) + colour.rgb);
#endif
#endif

#ifdef HABLES
#ifdef LUMINANCE
    // A black pixel stays black rather than dividing by its zero luminance.
    float luma = dot(colour.rgb, lumaWeights);
    float lumaScale = 0.0;
    if (luma > 0.0)
    {
        lumaScale = hablesCurve(luma) / luma;
    }
    colour.rgb = colour.rgb * lumaScale;
#else
    colour.r = hablesCurve(colour.r);
    colour.g = hablesCurve(colour.g);
    colour.b = hablesCurve(colour.b);
#endif
#endif

#ifdef ACES
    // Linear sRGB to ACEScg, row by row.
    qvFloat3 acesInput = colour.rgb;
    qvFloat3 v = qvFloat3(dot(qvFloat3(0.6131178129, 0.3411819959, 0.0457873443), acesInput),
                          dot(qvFloat3(0.0699340823, 0.9181030375, 0.0119327755), acesInput),
                          dot(qvFloat3(0.0204629926, 0.1067686634, 0.8727159106), acesInput));
    // The upper-left 3 x 3 of the look transform: a zero w leaves out its last column.
    v = qvMul(lookTransform, qvFloat4(v, 0.0)).xyz;
#ifdef ODT_SRGB
    colour.rgb = (v * (v + 1.2813760808003791) + 0.015375055634866651) /
                 (v * (0.003872079214147382 * v + 0.011423370250741206) + 0.01664753890994588) / 255.0;
#endif
#endif

#ifdef QV_HLSL
    return colour;
#else
    OUT_COLOR = colour;
#endif
}
	)";
        // The middle piece both opens and closes its language switch, so TEXT_END starts in code
        // common to HLSL and GLSL.
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_ENTRY.text, TEXT_END);
    }

    extern const ShaderPiece TONE_MAPPING_PIXEL = makePiece(TEXT.text);
}
