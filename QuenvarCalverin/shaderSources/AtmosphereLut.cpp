/*
 * Computes one texel of an atmosphere table per pixel. The main function turns the pixel's
 * coordinates back into a sun cosine and a height, the inverse of sampleHeightZenithLut, and
 * places the observer on the planet's Y axis. A first flag above 0.5 selects the transmittance
 * integral, any other value the multiple scattering. The second integral samples the finished
 * transmittance table, so that table must be rendered first and again whenever the medium's
 * coefficients change. At u = 0.8 and v = 0.25 the sun cosine is 0.6 and the observer stands at 25
 * km, 6385 km from the planet's centre.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Renders one of the two tables over the full-screen square, chosen by the flags: the sun's
        // transmittance from each height and zenith angle to the top of the atmosphere, or the multiple
        // scattering gathered there from a sphere of directions, read from the first table. Both integrals are
        // costly: they are rendered once per refresh, and the sky only looks them up.
        constexpr char TEXT_BODY[] = R"(

qvConstantBufferDecl(LutConstants, 3)
{
    qvFloat4 flags;
};

#define SUN_TRANSMITTANCE_LUT_GENERATION flags.x
#define MULTI_SCATTERING_LUT_GENERATION flags.y

qvTexture2dDecl(sunTransmittanceLut, 0);
qvSamplerDecl(lutSampler, 0);

#ifndef SUN_TRANSMITTANCE_SAMPLE_COUNT
#define SUN_TRANSMITTANCE_SAMPLE_COUNT 40u
#endif
#ifndef MULTI_SCATTERING_SPHERE_SAMPLE_COUNT
#define MULTI_SCATTERING_SPHERE_SAMPLE_COUNT 8u
#endif
#ifndef MULTI_SCATTERING_MARCH_SAMPLE_COUNT
#define MULTI_SCATTERING_MARCH_SAMPLE_COUNT 20u
#endif

// Black when the planet stands between o and the sun.
qvFloat3 getSunTransmittance(qvFloat3 o, qvFloat3 l)
{
    if (qvGetSphereIntersection(o, l, PLANET_RADIUS) > 0.0)
        return qvFloat3(0.0, 0.0, 0.0);
    float d = qvGetSphereIntersection(o, l, ATMOSPHERE_RADIUS);
    qvFloat3 total = qvFloat3(1.0, 1.0, 1.0);
    float previousT = 0.0;
    for (uint i = 0u; i < SUN_TRANSMITTANCE_SAMPLE_COUNT; ++i)
    {
        float t = (float(i) + 0.3) / float(SUN_TRANSMITTANCE_SAMPLE_COUNT) * d;
        float stepLength = t - previousT;
        previousT = t;
        float height = length(o + l * t) - PLANET_RADIUS;
        total *= getTransmittance(stepLength, height);
    }
    return total;
}

// inL: the second-order light reaching o, averaged over the sphere; fms: the fraction of it scattered again.
void getMultiScattering(qvFloat3 o, qvFloat3 l, out qvFloat3 inL, out qvFloat3 fms)
{
    inL = qvFloat3(0.0, 0.0, 0.0);
    fms = qvFloat3(0.0, 0.0, 0.0);
    float averageFactor = 1.0 / float(MULTI_SCATTERING_SPHERE_SAMPLE_COUNT * MULTI_SCATTERING_SPHERE_SAMPLE_COUNT);
    for (uint x = 0u; x < MULTI_SCATTERING_SPHERE_SAMPLE_COUNT; ++x)
    {
        for (uint y = 0u; y < MULTI_SCATTERING_SPHERE_SAMPLE_COUNT; ++y)
        {
            float theta = QV_PI * (float(x) + 0.5) / float(MULTI_SCATTERING_SPHERE_SAMPLE_COUNT);
            float phi = qvSafeAcos(1.0 - 2.0 * (float(y) + 0.5) / float(MULTI_SCATTERING_SPHERE_SAMPLE_COUNT));
            qvFloat3 direction = qvSphericalToDirection(theta, phi);

            float ground = qvGetSphereIntersection(o, direction, PLANET_RADIUS);
            float atmosphere = qvGetSphereIntersection(o, direction, ATMOSPHERE_RADIUS);
            float d = ground > 0.0 ? ground : atmosphere;

            float cosTheta = dot(direction, l);
            float rayleighPhase = getRayleighPhase(cosTheta);
            float miePhase = getMiePhase(cosTheta, MIE_G);

            qvFloat3 luminance = qvFloat3(0.0, 0.0, 0.0);
            qvFloat3 luminanceFactor = qvFloat3(0.0, 0.0, 0.0);
            qvFloat3 transmittance = qvFloat3(1.0, 1.0, 1.0);
            float previousT = 0.0;
            for (uint i = 0u; i < MULTI_SCATTERING_MARCH_SAMPLE_COUNT; ++i)
            {
                float t = (float(i) + 0.3) / float(MULTI_SCATTERING_MARCH_SAMPLE_COUNT) * d;
                float stepLength = t - previousT;
                previousT = t;
                qvFloat3 q = o + direction * t;
                float height = length(q) - PLANET_RADIUS;
                float sunCosTheta = dot(normalize(q), l);

                float rayleighDensity = getRayleighHeightDensity(height);
                float mieDensity = getMieHeightDensity(height);
                float ozoneDensity = getOzoneHeightDensity(height);
                qvFloat3 rayleighAbsorption = RAYLEIGH_ABSORB * rayleighDensity;
                qvFloat3 rayleighScattering = RAYLEIGH_SCATTERING * rayleighDensity;
                qvFloat3 mieAbsorption = MIE_ABSORB * mieDensity;
                qvFloat3 mieScattering = MIE_SCATTERING * mieDensity;
                qvFloat3 ozoneAbsorption = OZONE_ABSORB * ozoneDensity;
                qvFloat3 ozoneScattering = OZONE_SCATTERING * ozoneDensity;

                qvFloat3 segmentTransmittance = getTransmittance(stepLength, height);
                qvFloat3 extinction = rayleighAbsorption + rayleighScattering + mieAbsorption + mieScattering +
                                      ozoneAbsorption + ozoneScattering;
                qvFloat3 scatteringNoPhase = rayleighScattering + mieScattering + ozoneScattering;
                luminanceFactor += (scatteringNoPhase - scatteringNoPhase * segmentTransmittance) / extinction * transmittance;

                qvFloat3 sunTransmittance = sampleHeightZenithLut(sunTransmittanceLut, lutSampler, height, sunCosTheta);
                qvFloat3 phaseScattering = (rayleighScattering * rayleighPhase + mieScattering * miePhase) * sunTransmittance;
                luminance += (phaseScattering - phaseScattering * segmentTransmittance) / extinction * transmittance;
                transmittance *= segmentTransmittance;
            }

            // Light the ground sends back up.
            if (ground > 0.0)
            {
                qvFloat3 g = o + direction * ground;
                float r = length(g);
                float groundSunCosTheta = dot(g / r, l);
                if (groundSunCosTheta > 0.0)
                    luminance += transmittance * PLANET_ALBEDO *
                                 sampleHeightZenithLut(sunTransmittanceLut, lutSampler, r - PLANET_RADIUS, groundSunCosTheta);
            }

            fms += luminanceFactor * averageFactor;
            inL += luminance * averageFactor;
        }
    }
}

#ifdef QV_HLSL
float4 main(PixelInput input) : SV_TARGET
#else
void main()
#endif
{
    float sunCosTheta = 2.0 * PIX_UVS.x - 1.0;
    float sunTheta = qvSafeAcos(sunCosTheta);
    float height = (ATMOSPHERE_RADIUS - PLANET_RADIUS) * PIX_UVS.y;
    qvFloat3 o = qvFloat3(0.0, PLANET_RADIUS + height, 0.0);
    qvFloat3 l = normalize(qvFloat3(0.0, sunCosTheta, -sin(sunTheta)));
    qvFloat4 result;
    if (SUN_TRANSMITTANCE_LUT_GENERATION > 0.5)
    {
        result = qvFloat4(getSunTransmittance(o, l), 1.0);
    }
    else
    {
        qvFloat3 inL;
        qvFloat3 fms;
        getMultiScattering(o, l, inL, fms);
        result = qvFloat4(inL / (qvFloat3(1.0, 1.0, 1.0) - fms), 1.0);
    }
)";
        // The body stops inside main with result filled in, so the exit text must come last to
        // finish the function. Both marches sample at 0.3 of each step and use the distance from
        // the previous sample as the segment length: over 400 km in 40 steps the first sample lies
        // at 3 km with a 3 km segment, the next at 13 km with a 10 km one. The sample counts can
        // be defined ahead of this text. The sphere count is squared, so the default 8 means 64
        // directions of 20 steps for a texel, and 16 would cost four times as much.
        constexpr auto TEXT = joinTexts(TEXT_BODY, RESULT_PIXEL_EXIT);
    }

    // Within a segment, (S - S * T) / extinction is the exact integral of constant scattering S
    // under exponential attenuation, so extinction must stay above 0. T comes from the extinction
    // coefficients while the divisor sums absorption and scattering, so the constants must keep
    // extinction equal to that sum. Light is added before transmittance takes in the segment,
    // whose own attenuation the integral already holds. Dividing inL by 1 - fms sums all further
    // bounces as a geometric series: 0.2 with a fraction of 0.5 gives 0.4. The fraction must stay
    // below 1 for the series to converge.
    extern const ShaderPiece ATMOSPHERE_LUT = makePiece(TEXT.text);
}
