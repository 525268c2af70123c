/*
 * Draws an environment background from one source image and writes it with alpha 1. The define
 * picks both the texture type and the lookup, and the three lookup blocks are independent, so a
 * program should set one of them; with none the pixel stays black.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // FLAT samples at the uv, CUBE along the view direction, EQUIRECTANGULAR at the direction's longitude
        // and latitude; opaque.
        constexpr char TEXT[] = R"(

#ifdef CUBE
qvTextureCubeDecl(sourceTexture, 0);
#else
qvTexture2dDecl(sourceTexture, 0);
#endif
qvSamplerDecl(sourceSampler, 0);

#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
    float3 direction : PIX_DIRECTION;
};

float4 main(PixelInput input) : SV_TARGET
{
    qvFloat2 uv = input.uvs;
    qvFloat3 direction = input.direction;
#else
in vec2 PIX_TEXCOORD;
in vec3 PIX_DIRECTION;
out vec4 OUT_COLOR;

void main()
{
    qvFloat2 uv = PIX_TEXCOORD;
    qvFloat3 direction = PIX_DIRECTION;
#endif
    qvFloat4 colour = qvFloat4(0.0, 0.0, 0.0, 1.0);
#ifdef FLAT
    colour.rgb = qvSample(sourceTexture, sourceSampler, uv).rgb;
#endif
#ifdef CUBE
    colour.rgb = qvSample(sourceTexture, sourceSampler, normalize(direction)).rgb;
#endif
#ifdef EQUIRECTANGULAR
    qvFloat3 d = normalize(direction);
    qvFloat2 panorama = qvFloat2(0.5 + qvAtan2(d.z, d.x) / 6.28318530718, 0.5 - asin(d.y) / 3.14159265359);
    colour.rgb = qvSample(sourceTexture, sourceSampler, panorama).rgb;
#endif
#ifdef QV_HLSL
    return colour;
#else
    OUT_COLOR = colour;
#endif
}
	)";
    }

    // Normalising keeps d.y within the domain of asin. Straight up (y = 1) gives v = 0.5 - 0.5 =
    // 0, the horizon 0.5 and straight down 1.
    extern const ShaderPiece IMAGE_ENVIRONMENT_PIXEL = makePiece(TEXT);
}
