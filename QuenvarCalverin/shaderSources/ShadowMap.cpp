/*
 * The text defines one function that tells how much of a light reaches a world position. It
 * projects the position into the light's clip space, maps that to texture coordinates and depth,
 * and averages a square of depth comparisons. The two languages differ in that step: HLSL flips y
 * and has depth in 0 to 1 already, while GLSL brings depth from -1 to 1 into that range.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Percentage-closer lookup into a light's depth map: the mean of the comparison samples of the kernel
        // the including program chose. Positions the light does not see are never sampled.
        constexpr char TEXT[] = R"(

#ifndef QV_SHADOW_MAP_METHOD_BIAS
#define QV_SHADOW_MAP_METHOD_BIAS 0.0001
#endif
#ifndef QV_SHADOW_MAP_METHOD_OOB_VALUE
#ifdef QV_SHADOW_MAP_METHOD_DEBUG_OOB
#define QV_SHADOW_MAP_METHOD_OOB_VALUE 0.0
#else
#define QV_SHADOW_MAP_METHOD_OOB_VALUE 1.0
#endif
#endif

// The kernel's last offset per axis (the first is its negative) and the weight of one tap.
#if defined(QV_SHADOW_MAP_METHOD_PCF_4_TAP)
#define QV_SHADOW_MAP_KERNEL_EDGE 0.5
#define QV_SHADOW_MAP_KERNEL_FACTOR (1.0 / 4.0)
#elif defined(QV_SHADOW_MAP_METHOD_PCF_9_TAP)
#define QV_SHADOW_MAP_KERNEL_EDGE 1.0
#define QV_SHADOW_MAP_KERNEL_FACTOR (1.0 / 9.0)
#elif defined(QV_SHADOW_MAP_METHOD_PCF_16_TAP)
#define QV_SHADOW_MAP_KERNEL_EDGE 1.5
#define QV_SHADOW_MAP_KERNEL_FACTOR (1.0 / 16.0)
#else
#define QV_SHADOW_MAP_KERNEL_EDGE 0.0
#define QV_SHADOW_MAP_KERNEL_FACTOR 1.0
#endif

float qvShadowMap(qvTexture2dShadow lightDepthMap, qvSamplerComparison s, qvFloat4 worldPosition,
                  qvFloat4x4 lightViewProjectionMatrix, qvInt2 lightDepthMapDimensions)
{
    qvFloat4 p = qvMul(lightViewProjectionMatrix, worldPosition);
    p.xyz = p.xyz / p.w;
    qvFloat2 uv = p.xy * 0.5 + 0.5;
#ifdef QV_HLSL
    uv.y = 1.0 - uv.y;
#else
    p.z = p.z * 0.5 + 0.5;
#endif
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || p.z < 0.0 || p.z > 1.0)
        return QV_SHADOW_MAP_METHOD_OOB_VALUE;
    p.z = p.z - QV_SHADOW_MAP_METHOD_BIAS;
    qvFloat2 texel = qvFloat2(1.0, 1.0) / qvFloat2(lightDepthMapDimensions);
    float sum = 0.0;
    for (float x = -QV_SHADOW_MAP_KERNEL_EDGE; x <= QV_SHADOW_MAP_KERNEL_EDGE; x += 1.0)
        for (float y = -QV_SHADOW_MAP_KERNEL_EDGE; y <= QV_SHADOW_MAP_KERNEL_EDGE; y += 1.0)
            sum += qvSampleCompareLevelZero(lightDepthMap, s, uv + qvFloat2(x, y) * texel, p.z);
    return sum * QV_SHADOW_MAP_KERNEL_FACTOR;
}
	)";
    }

    // With the 9-tap kernel the edge is 1.0, so each axis takes -1, 0 and 1 texels, and nine taps
    // of weight 1/9 add up to at most 1. Without a kernel define the edge is 0 and one tap of
    // weight 1 remains. The bias comes off after the range test, so it cannot push a position out
    // of bounds.
    extern const ShaderPiece SHADOW_MAP = makePiece(TEXT);
}
