/*
 * Supplies the shader text that the atmosphere pixel programs build on, wrapped as one piece. Both
 * shading languages get their stage inputs under the same PIX_ names, so a program body can read
 * PIX_UVS without knowing which language it is compiled for. The density functions turn a height
 * into a relative amount of each medium, getTransmittance combines them with the extinction
 * coefficients, and the phase functions weight scattered light by angle. sampleHeightZenithLut
 * fixes the table layout: the code that renders the tables must invert exactly this mapping, so
 * the two have to change together.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // What the sky and the look-up-table programs share: the stage inputs, the camera and sun constants,
        // the medium's coefficients, and the planet model. Distances are kilometres, heights are above the
        // ground sphere. Both tables are indexed alike: u over the sun's zenith cosine from -1 to 1, v over
        // the height from the ground to the top of the atmosphere.
        constexpr char TEXT[] = R"(

#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float4 camDirectionWorld : CAM_DIRECTION_WORLD;
    float4 camDirectionView : CAM_DIRECTION_VIEW;
    float2 uvs : TEXCOORD;
};
#define PIX_CAM_WORLD_DIR input.camDirectionWorld
#define PIX_CAM_VIEW_DIR input.camDirectionView
#define PIX_UVS input.uvs
#else
in vec2 PIX_UVS;
in vec4 PIX_CAM_WORLD_DIR;
in vec4 PIX_CAM_VIEW_DIR;
out vec4 OUT_COLOR;
#endif

qvConstantBufferDecl(PixelConstants, 1)
{
    qvFloat4 projectionParameters;
    qvFloat4 cameraPosition;
    qvFloat4 sunDirection;
#ifdef USE_VISIBILITY_SHADOWS
    qvFloat4x4 lightCameraView;
    qvFloat4x4 lightCameraProj;
    qvInt4 shadowMapDimensions;
#endif
};

#define PROJ_A projectionParameters.x
#define PROJ_B projectionParameters.y
#define PROJ_NEAR projectionParameters.z
#define PROJ_FAR projectionParameters.w

qvConstantBufferDecl(AtmosphereConstants, 2)
{
    qvFloat4 planetInfo;
    qvFloat4 rayleighScatteringInfo;
    qvFloat4 rayleighExtinctionInfo;
    qvFloat4 rayleighAbsorbInfo;
    qvFloat4 mieScatteringInfo;
    qvFloat4 mieExtinctionInfo;
    qvFloat4 mieAbsorbGInfo;
    qvFloat4 ozoneScatteringInfo;
    qvFloat4 ozoneExtinctionInfo;
    qvFloat4 ozoneAbsorbInfo;
    qvFloat4 sunInfo;
};

#define PLANET_ALBEDO planetInfo.xyz
#define DISTANCE_FACTOR planetInfo.w
#define RAYLEIGH_SCATTERING rayleighScatteringInfo.xyz
#define RAYLEIGH_HEIGHT_DENSITY_FACTOR rayleighScatteringInfo.w
#define RAYLEIGH_EXTINCTION rayleighExtinctionInfo.xyz
#define RAYLEIGH_ABSORB rayleighAbsorbInfo.xyz
#define MIE_SCATTERING mieScatteringInfo.xyz
#define MIE_HEIGHT_DENSITY_FACTOR mieScatteringInfo.w
#define MIE_EXTINCTION mieExtinctionInfo.xyz
#define MIE_ABSORB mieAbsorbGInfo.xyz
#define MIE_G mieAbsorbGInfo.w
#define OZONE_SCATTERING ozoneScatteringInfo.xyz
#define OZONE_HEIGHT_DENSITY_FACTOR ozoneScatteringInfo.w
#define OZONE_EXTINCTION ozoneExtinctionInfo.xyz
#define OZONE_ABSORB ozoneAbsorbInfo.xyz
#define SUN_ILLUMINANCE_FACTOR sunInfo.x
#define SUN_ANGULAR_RADIUS sunInfo.y

#define PLANET_RADIUS 6360.0
#define ATMOSPHERE_RADIUS 6460.0

// Rayleigh falls off with a scale height of 8 km, Mie with 1.2 km; ozone is a tent around 25 km.
float getRayleighHeightDensity(float h)
{
    return exp(-h * 0.125 * RAYLEIGH_HEIGHT_DENSITY_FACTOR);
}

float getMieHeightDensity(float h)
{
    return exp(-h / 1.2 * MIE_HEIGHT_DENSITY_FACTOR);
}

float getOzoneHeightDensity(float h)
{
    return max(0.0, 1.0 - abs(h - 25.0) / 15.0 * OZONE_HEIGHT_DENSITY_FACTOR);
}

float getRayleighPhase(float cosTheta)
{
    return 3.0 * (1.0 + cosTheta * cosTheta) / (16.0 * QV_PI);
}

float getMiePhase(float cosTheta, float g)
{
    float k = 1.55 * g - 0.55 * g * g * g;
    float denominator = 1.0 - k * cosTheta;
    return (1.0 - k * k) / (4.0 * QV_PI * denominator * denominator);
}

// Through a segment of length d at height h, per channel.
qvFloat3 getTransmittance(float d, float h)
{
    qvFloat3 extinction = RAYLEIGH_EXTINCTION * getRayleighHeightDensity(h) + MIE_EXTINCTION * getMieHeightDensity(h) +
                          OZONE_EXTINCTION * getOzoneHeightDensity(h);
    return exp(-d * extinction);
}

qvFloat3 sampleHeightZenithLut(qvTexture2d lut, qvSampler s, float h, float sunCosTheta)
{
    qvFloat2 uv = qvFloat2(0.5 + 0.5 * sunCosTheta, h / (ATMOSPHERE_RADIUS - PLANET_RADIUS));
    return qvSample(lut, s, uv).rgb;
}
	)";
    }

    // The density factors multiply the falloff, not the amount: with factor 1 Rayleigh density at
    // 8 km is exp(-1), about 0.37, and with factor 2 about 0.14. Ozone with factor 1 is 1 at 25 km
    // and reaches 0 at 10 and 40 km. getTransmittance takes one density for its whole segment, so
    // callers split a ray into short steps and multiply the results. A sun on the horizon seen
    // from 50 km reads the table at (0.5, 0.5), the atmosphere being 100 km thick. The extern is
    // needed because a const at namespace scope otherwise has internal linkage.
    extern const ShaderPiece ATMOSPHERE_COMMON = makePiece(TEXT);
}
