#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // What the physically based vertex stage hands the pixel stage, as HLSL declares it; both stage texts
        // start with it. The GLSL stages declare the same values as their out and in variables. The engine's
        // matrices are stored row by row: HLSL is told so before any matrix is declared.
        constexpr char TEXT[] = R"(

#ifdef QV_HLSL
#pragma pack_matrix(row_major)

struct PixelInput
{
    float4 position : SV_POSITION;
    float3 normal : NORMAL;
    float3 eyeDir : EYEDIR;
#ifdef SHADOW_TEXTURE
    float4 worldPosition : WORLD_POSITION;
#endif
#ifdef USE_UV
    float2 uv : TEXCOORD;
#endif
#ifdef NORMAL_MAP_TEXTURE
    float3 tangent : TANGENT;
    float3 binormal : BINORMAL;
#endif
};
#endif
	)";
    }

    extern const ShaderPiece PBS_STAGE_INTERFACE = makePiece(TEXT);
}
