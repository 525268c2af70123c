#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Joined around qvUvToDirection: the declarations, then main.
        constexpr char DECLARATIONS[] = R"(

qvConstantBufferDecl(PixelConstants, 0)
{
    qvFloat4 CAMERA_DIRECTION;
};

qvTextureCubeDecl(cubemap, 0);
qvSamplerDecl(cubemapSampler, 0);

#ifdef QV_HLSL
struct PixelInput
{
    float4 pos : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
};
#define PIX_TEXCOORD input.uvs
#else
in qvFloat2 PIX_TEXCOORD;
out qvFloat4 OUT_COLOR;
#endif
	)";

        // The cube map seen along the direction of each texel of the equirectangular map.
        constexpr char MAIN[] = R"(

#ifdef QV_HLSL
float4 main(PixelInput input) : SV_TARGET
#else
void main()
#endif
{
    qvFloat3 direction = qvUvToDirection(PIX_TEXCOORD);
    qvFloat3 colour = qvSample(cubemap, cubemapSampler, direction).xyz;
#ifdef QV_HLSL
    return qvFloat4(colour, 1.0);
#else
    OUT_COLOR = qvFloat4(colour, 1.0);
#endif
}
	)";
    }

    extern const ShaderPiece SPHERICAL_MAP_DECLARATIONS = makePiece(DECLARATIONS);
    extern const ShaderPiece SPHERICAL_MAP_MAIN = makePiece(MAIN);
}
