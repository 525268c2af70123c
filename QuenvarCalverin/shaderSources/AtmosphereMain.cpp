/*
 * Shades a pixel by marching its view ray through the atmosphere and laying the result over the
 * source image. The main function gathers the sun direction, the ray, the colour and the depth,
 * then hands them to rayMarchScattering. Without a source colour the background is black, and
 * without a source depth the value 1.0 makes every pixel count as open sky. Both tables must be
 * rendered before this program runs, since each step reads them. The camera position arrives in
 * metres, the march runs in kilometres, and positions for the shadow map are converted back to
 * metres.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The sky over each pixel: a march along the view ray to the top of the atmosphere, the ground or the
        // source depth, adding single scattering lit through the transmittance table and multiple scattering
        // from the second one, optionally shadowed; the source colour behind it attenuated, and the sun disc
        // with its bloom where nothing hides it. The camera stands above the planet's top point, at its world
        // height in metres.
        constexpr char TEXT_BODY[] = R"(

#define TO_KM_FACTOR 1e-3
#define TO_M_FACTOR 1e3
#define PRECISION_HEIGHT_OFFSET 0.0008
#define MIN_HEIGHT (PLANET_RADIUS + PRECISION_HEIGHT_OFFSET)
#ifndef RAYMARCH_STEPS
#define RAYMARCH_STEPS 32u
#endif

#ifdef USE_SOURCE_COLOR
qvTexture2dDecl(colorMap, 0);
qvSamplerDecl(colorSampler, 0);
#endif
#ifdef USE_SOURCE_DEPTH
qvTexture2dDecl(depthMap, 1);
qvSamplerDecl(depthSampler, 1);
#endif
qvTexture2dDecl(sunTransmittanceLut, 2);
qvSamplerDecl(sunTransmittanceSampler, 2);
qvTexture2dDecl(multiScatteringLut, 3);
qvSamplerDecl(multiScatteringSampler, 3);
#ifdef USE_VISIBILITY_SHADOWS
qvTexture2dShadowDecl(shadowMap, 4);
qvSamplerComparisonDecl(shadowSampler, 4);
#endif

float getVisibility(qvFloat3 p, qvFloat4x4 lightViewProj)
{
#ifdef USE_VISIBILITY_SHADOWS
    return qvShadowMap(shadowMap, shadowSampler, qvFloat4(p, 1.0), lightViewProj, shadowMapDimensions.xy);
#else
    return 1.0;
#endif
}

// White inside the disc, a sharp glow and a wide halo outside it.
qvFloat3 sunWithBloom(qvFloat3 v, qvFloat3 l)
{
    float limit = cos(SUN_ANGULAR_RADIUS * QV_PI / 180.0);
    float cosTheta = dot(v, l);
    if (cosTheta >= limit)
        return qvFloat3(1.0, 1.0, 1.0);
    float offset = limit - cosTheta;
    float bloom = exp(-offset * 50000.0) * 0.5 + 1.0 / (0.02 + offset * 300.0) * 0.01;
    return qvFloat3(bloom, bloom, bloom);
}

qvFloat3 getSunParticipation(qvFloat3 o, qvFloat3 v, qvFloat3 l)
{
    qvFloat3 sun = smoothstep(0.002, 1.0, sunWithBloom(v, l));
    if (length(sun) > 0.0)
        sun *= sampleHeightZenithLut(sunTransmittanceLut, sunTransmittanceSampler, length(o) - PLANET_RADIUS,
                                     dot(normalize(o), l));
    return sun;
}

// p the camera position in metres, v the view direction, l the direction towards the sun.
qvFloat3 rayMarchScattering(qvFloat3 srcColor, qvFloat3 p, qvFloat3 v, qvFloat3 l, float srcDepth)
{
    qvFloat3 o = qvFloat3(0.0, max(p.y * TO_KM_FACTOR + PLANET_RADIUS, MIN_HEIGHT), 0.0);
    float world = qvGetSphereIntersection(o, v, ATMOSPHERE_RADIUS);
    float ground = qvGetSphereIntersection(o, v, PLANET_RADIUS);
    float d = world;
    float distanceDivider = TO_M_FACTOR;
    if (srcDepth < 0.9999999)
    {
        float linearDepth = qvComputeLinearDepth(srcDepth, PROJ_A, PROJ_B);
        d = (PROJ_NEAR + linearDepth * PROJ_FAR) * TO_KM_FACTOR * DISTANCE_FACTOR;
        distanceDivider = TO_M_FACTOR / DISTANCE_FACTOR;
    }
    else if (ground > 0.0)
    {
        d = ground * DISTANCE_FACTOR;
        distanceDivider = TO_M_FACTOR / DISTANCE_FACTOR;
    }

    float cosTheta = dot(v, l);
    float rayleighPhase = getRayleighPhase(cosTheta);
    float miePhase = getMiePhase(cosTheta, MIE_G);
#ifdef USE_VISIBILITY_SHADOWS
    qvFloat4x4 lightMatrix = qvMul(lightCameraProj, lightCameraView);
#else
    qvFloat4x4 lightMatrix = qvFloat4x4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
#endif

    qvFloat3 luminance = qvFloat3(0.0, 0.0, 0.0);
    qvFloat3 transmittance = qvFloat3(1.0, 1.0, 1.0);
    float previousT = 0.0;
    for (uint i = 0u; i < RAYMARCH_STEPS; ++i)
    {
        float t = ((float(i) + 0.3) / float(RAYMARCH_STEPS)) * d;
        float stepLength = t - previousT;
        previousT = t;
        qvFloat3 q = o + v * t;
        float height = length(q) - PLANET_RADIUS;
        float sunCosTheta = dot(normalize(q), l);
        qvFloat3 sunTransmittance = sampleHeightZenithLut(sunTransmittanceLut, sunTransmittanceSampler, height, sunCosTheta);
        qvFloat3 multiScattering = sampleHeightZenithLut(multiScatteringLut, multiScatteringSampler, height, sunCosTheta);

        float rayleighDensity = getRayleighHeightDensity(height);
        float mieDensity = getMieHeightDensity(height);
        float ozoneDensity = getOzoneHeightDensity(height);
        qvFloat3 rayleighScattering = RAYLEIGH_SCATTERING * rayleighDensity * (rayleighPhase * sunTransmittance + multiScattering);
        qvFloat3 mieScattering = MIE_SCATTERING * mieDensity * (miePhase * sunTransmittance + multiScattering);
        qvFloat3 rayleighAbsorption = RAYLEIGH_ABSORB * rayleighDensity;
        qvFloat3 mieAbsorption = MIE_ABSORB * mieDensity;
        qvFloat3 ozoneAbsorption = OZONE_ABSORB * ozoneDensity;

        qvFloat3 scattering = rayleighScattering + mieScattering;
        qvFloat3 extinction = RAYLEIGH_SCATTERING * rayleighDensity + rayleighAbsorption + MIE_SCATTERING * mieDensity +
                              mieAbsorption + ozoneAbsorption;
        qvFloat3 segmentTransmittance = exp(-stepLength * extinction);
        qvFloat3 integral = (scattering - scattering * segmentTransmittance) / extinction;
        float visibility = getVisibility(p + v * t * distanceDivider, lightMatrix);
        luminance += visibility * integral * transmittance;
        transmittance *= segmentTransmittance;
    }

    qvFloat3 result = srcColor * transmittance + luminance * SUN_ILLUMINANCE_FACTOR;
    if (ground < 0.0 && srcDepth > 0.99999)
        result += getSunParticipation(o, v, l);
    return result;
}

#ifdef QV_HLSL
float4 main(PixelInput input) : SV_TARGET
#else
void main()
#endif
{
    qvFloat3 l = normalize(sunDirection.xyz);
    qvFloat3 v = normalize(PIX_CAM_WORLD_DIR.xyz);
#ifdef USE_SOURCE_COLOR
    qvFloat3 srcColor = qvSample(colorMap, colorSampler, PIX_UVS).rgb;
#else
    qvFloat3 srcColor = qvFloat3(0.0, 0.0, 0.0);
#endif
#ifdef USE_SOURCE_DEPTH
    float srcDepth = qvSample(depthMap, depthSampler, PIX_UVS).x;
#else
    float srcDepth = 1.0;
#endif
    qvFloat4 result = qvFloat4(rayMarchScattering(srcColor, cameraPosition.xyz, v, l, srcDepth), 1.0);
)";
        // DISTANCE_FACTOR stretches the path to geometry or ground so that haze can build up over
        // short distances, and distanceDivider undoes it for the shadow lookup. With a factor of
        // 4, a surface at 500 m gives a 2 km march, and its end maps back to 2 * 250 = 500 m. Only
        // the camera's height enters o, while p keeps x and z for the shadow map. The height is
        // held at least 0.8 m above the ground sphere, so the ray starts outside it even for a
        // camera at or below 0. Visibility scales single and multiple scattering alike.
        constexpr auto TEXT = joinTexts(TEXT_BODY, RESULT_PIXEL_EXIT);
    }

    // The sun is added only where the ray misses the planet and the depth is practically at the
    // far end. Its radius is in degrees. The glow starts at 0.5 + 0.01 / 0.02 = 1 at the disc's
    // edge, so it joins the white disc without a seam. The smoothstep then cuts everything below
    // 0.002, which happens about 0.0166 beyond the edge in cosine terms, and the table lookup is
    // skipped from there on. SUN_ILLUMINANCE_FACTOR scales the scattered light alone, not the
    // source colour or the disc.
    extern const ShaderPiece ATMOSPHERE_MAIN = makePiece(TEXT.text);
}
