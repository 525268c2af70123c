/*
 * Splits the image into a near and a far layer and works out how strongly each pixel should fade,
 * writing three render targets in one pass. Depth decides the layer texel by texel, before
 * filtering, and each layer keeps its coverage in alpha. Texels and depths are fetched for the
 * same 2 x 2 block, so their order must match corner by corner.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The quarter-resolution split of a depth of field: the texels nearer than the far plane into the near
        // layer, the others into the far layer, each filtered by hand from the full-resolution texels so that
        // the other layer never bleeds in, and the pixel's fade factors into the third target.
        constexpr char TEXT_START[] = R"(

qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 projectionVars;
    qvFloat4 dofParameters;
    qvUint4 texInfo;
};

#define TEX_WIDTH texInfo.x
#define TEX_HEIGHT texInfo.y

qvTexture2dDecl(sourceTexture, 0);
qvTexture2dDecl(sourceDepth, 1);
qvSamplerDecl(sourceSampler, 0);
qvSamplerDecl(depthSampler, 1);


// (rgb, 1) of a texel on the near side of the far plane, else 0; the far layer takes the others.
#define DOF_NEAR_TEXEL(c, d) (DOF_WORLD_DEPTH(d) < DOF_FAR ? qvFloat4((c).rgb, 1.0) : qvFloat4(0.0, 0.0, 0.0, 0.0))
#define DOF_FAR_TEXEL(c, d) (DOF_WORLD_DEPTH(d) < DOF_FAR ? qvFloat4(0.0, 0.0, 0.0, 0.0) : qvFloat4((c).rgb, 1.0))
#define DOF_BILINEAR(base, right, diagonal, up, f) qvLerp(qvLerp(base, right, (f).x), qvLerp(up, diagonal, (f).x), (f).y)

)";
        // With planes at 10 and 55, focus 30 and thickness 5, a depth of 15 gives midNear 1 - 5 /
        // 15 = 0.67, and 45 gives midFar and farFactor 0.5. At 60 midFar is 1 but farFactor 0. The
        // focal band must lie strictly between the planes, or a divisor becomes 0. The gather at
        // (low + 1) / size hits the corner shared by four texels and returns them as x, y, z, w in
        // the order the other branch loads them. Focused pixels clear the near layer so that sharp
        // colour stays out of the blur.
        constexpr char TEXT_END[] = R"(
struct PixelOutput
{
    float4 nearPlane : SV_TARGET0;
    float4 farPlane : SV_TARGET1;
    float4 fadeInfoPlane : SV_TARGET2;
};

PixelOutput main(PixelInput input)
{
    qvFloat2 uv = input.uvs;
#else
in vec2 PIX_TEXCOORD;
layout(location = 0) out vec4 OUT_NEAR;
layout(location = 1) out vec4 OUT_FAR;
layout(location = 2) out vec4 OUT_INFO;

void main()
{
    qvFloat2 uv = PIX_TEXCOORD;
#endif
    float worldDepth = DOF_WORLD_DEPTH(qvSample(sourceDepth, depthSampler, uv).r);
    bool close = worldDepth < DOF_FAR;
    bool focused = worldDepth > DOF_FOCUS - DOF_THICKNESS && worldDepth < DOF_FOCUS + DOF_THICKNESS;
    float s = qvSaturate((worldDepth - (DOF_FOCUS + DOF_THICKNESS)) / (DOF_FAR - (DOF_FOCUS + DOF_THICKNESS)));
    float midFar = 0.0;
    float farFactor = 0.0;
    float midNear = 0.0;
    if (!focused)
    {
        midFar = s;
        midNear = 1.0 - qvSaturate((worldDepth - DOF_NEAR) / ((DOF_FOCUS - DOF_THICKNESS) - DOF_NEAR));
    }
    if (close)
        farFactor = s;

    // The 2 x 2 block around the pixel, its indices kept inside the image.
    qvFloat2 size = qvFloat2(float(TEX_WIDTH), float(TEX_HEIGHT));
    qvFloat2 pix = uv * size;
    qvFloat2 fraction = qvFrac(pix);
    qvFloat2 base = floor(pix - 0.5);
    qvFloat2 last = size - 1.0;
    qvFloat2 low = clamp(base, qvFloat2(0.0, 0.0), last);
    qvFloat2 high = clamp(base + 1.0, qvFloat2(0.0, 0.0), last);
    qvFloat4 cw = qvLoad(sourceTexture, qvInt3(int(low.x), int(low.y), 0));
    qvFloat4 cz = qvLoad(sourceTexture, qvInt3(int(high.x), int(low.y), 0));
    qvFloat4 cy = qvLoad(sourceTexture, qvInt3(int(high.x), int(high.y), 0));
    qvFloat4 cx = qvLoad(sourceTexture, qvInt3(int(low.x), int(high.y), 0));
#ifdef QV_HLSL
    qvFloat4 depths = sourceDepth.Gather(depthSampler, (low + 1.0) / size);
#else
    qvFloat4 depths = qvFloat4(qvLoad(sourceDepth, qvInt3(int(low.x), int(high.y), 0)).r,
                               qvLoad(sourceDepth, qvInt3(int(high.x), int(high.y), 0)).r,
                               qvLoad(sourceDepth, qvInt3(int(high.x), int(low.y), 0)).r,
                               qvLoad(sourceDepth, qvInt3(int(low.x), int(low.y), 0)).r);
#endif
    qvFloat4 nearSample = DOF_BILINEAR(DOF_NEAR_TEXEL(cw, depths.w), DOF_NEAR_TEXEL(cz, depths.z),
                                       DOF_NEAR_TEXEL(cy, depths.y), DOF_NEAR_TEXEL(cx, depths.x), fraction);
    qvFloat4 farSample = DOF_BILINEAR(DOF_FAR_TEXEL(cw, depths.w), DOF_FAR_TEXEL(cz, depths.z),
                                      DOF_FAR_TEXEL(cy, depths.y), DOF_FAR_TEXEL(cx, depths.x), fraction);
    if (focused)
        nearSample = qvFloat4(0.0, 0.0, 0.0, 0.0);
    qvFloat4 fadeInfo = qvFloat4(midNear, midFar, farFactor, 1.0);

#ifdef QV_HLSL
    PixelOutput output;
    output.nearPlane = nearSample;
    output.farPlane = farSample;
    output.fadeInfoPlane = fadeInfo;
    return output;
#else
    OUT_NEAR = nearSample;
    OUT_FAR = farSample;
    OUT_INFO = fadeInfo;
#endif
}
	)";
        // TEXT_END closes a language switch that it does not open, so UV_PIXEL_INPUT must stand
        // directly before it and leave its HLSL branch open.
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_INPUT, TEXT_END);
    }

    // Both layers use the same weights and each texel enters exactly one, so outside the focal
    // band their alphas add up to 1, for example 0.75 and 0.25.
    extern const ShaderPiece DOF_DOWN_SAMPLING_PIXEL = makePiece(TEXT.text);
}
