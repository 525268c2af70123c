#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The physically based vertex stage. The five *_SEMANTIC defines carry the material's attribute names:
        // the HLSL input semantics and the GLSL input variables. After the HLSL structures each name stands for
        // its member, so that one body reads the inputs and writes the outputs on both back-ends.
        constexpr char TEXT[] = R"(

qvConstantBufferDecl(passConstants, 0)
{
    qvFloat4x4 viewMat;
    qvFloat4x4 projMat;
    qvFloat4 camPos;
};

#ifdef QV_HLSL
struct VertexInput
{
    float4 position : POSITION_SEMANTIC;
    float4 normal : NORMAL_SEMANTIC;
#ifdef USE_UV
    float2 uv : TEXCOORD_SEMANTIC;
#endif
#ifdef NORMAL_MAP_TEXTURE
    float4 tangent : TANGENT_SEMANTIC;
#ifndef RECONSTRUCT_BINORMALS
    float4 binormal : BINORMAL_SEMANTIC;
#endif
#endif
    float4x4 worldMatrix : WORLD_MATRIX;
    float4x4 worldMatrixInvTrans : WORLD_MATRIX_INVERSE_TRANSPOSE;
};

#undef POSITION_SEMANTIC
#define POSITION_SEMANTIC input.position
#undef NORMAL_SEMANTIC
#define NORMAL_SEMANTIC input.normal
#undef TEXCOORD_SEMANTIC
#define TEXCOORD_SEMANTIC input.uv
#undef TANGENT_SEMANTIC
#define TANGENT_SEMANTIC input.tangent
#undef BINORMAL_SEMANTIC
#define BINORMAL_SEMANTIC input.binormal
#define INSTANCE_WORLD input.worldMatrix
#define INSTANCE_WORLD_INV_TRANS input.worldMatrixInvTrans

#define OUT_POSITION result.position
#define PIX_NORMAL result.normal
#define PIX_EYE_DIR result.eyeDir
#define PIX_WORLD_POSITION result.worldPosition
#define PIX_UVS result.uv
#define PIX_TANGENT result.tangent
#define PIX_BINORMAL result.binormal

PixelInput main(VertexInput input)
{
    PixelInput result;
#else
in vec4 POSITION_SEMANTIC;
in vec4 NORMAL_SEMANTIC;
#ifdef USE_UV
in vec2 TEXCOORD_SEMANTIC;
#endif
#ifdef NORMAL_MAP_TEXTURE
in vec4 TANGENT_SEMANTIC;
#ifndef RECONSTRUCT_BINORMALS
in vec4 BINORMAL_SEMANTIC;
#endif
#endif
in mat4 WORLD_MATRIX;
in mat4 WORLD_MATRIX_INVERSE_TRANSPOSE;
#define INSTANCE_WORLD WORLD_MATRIX
#define INSTANCE_WORLD_INV_TRANS WORLD_MATRIX_INVERSE_TRANSPOSE

out vec3 PIX_NORMAL;
out vec3 PIX_EYE_DIR;
#ifdef SHADOW_TEXTURE
out vec4 PIX_WORLD_POSITION;
#endif
#ifdef USE_UV
out vec2 PIX_UVS;
#endif
#ifdef NORMAL_MAP_TEXTURE
out vec3 PIX_TANGENT;
out vec3 PIX_BINORMAL;
#endif
#define OUT_POSITION gl_Position

void main()
{
#endif
    qvFloat4x4 mvp = qvMul(projMat, qvMul(viewMat, INSTANCE_WORLD));
    OUT_POSITION = qvMul(mvp, POSITION_SEMANTIC);
    qvFloat4 worldPos = qvMul(INSTANCE_WORLD, POSITION_SEMANTIC);
    PIX_EYE_DIR = camPos.xyz - worldPos.xyz;
    PIX_NORMAL = qvMul(INSTANCE_WORLD_INV_TRANS, qvFloat4(NORMAL_SEMANTIC.xyz, 0.0)).xyz;
#ifdef NORMAL_MAP_TEXTURE
    PIX_TANGENT = qvMul(INSTANCE_WORLD_INV_TRANS, qvFloat4(TANGENT_SEMANTIC.xyz, 0.0)).xyz;
#ifdef RECONSTRUCT_BINORMALS
    qvFloat3 objectBinormal = normalize(cross(NORMAL_SEMANTIC.xyz, TANGENT_SEMANTIC.xyz));
#else
    qvFloat3 objectBinormal = BINORMAL_SEMANTIC.xyz;
#endif
    PIX_BINORMAL = qvMul(INSTANCE_WORLD_INV_TRANS, qvFloat4(objectBinormal, 0.0)).xyz;
#endif
#ifdef SHADOW_TEXTURE
    PIX_WORLD_POSITION = worldPos;
#endif
#ifdef USE_UV
    PIX_UVS = TEXCOORD_SEMANTIC;
#endif
#ifdef QV_HLSL
    return result;
#endif
}
	)";
    }

    // The order inside the text matters: VertexInput first uses the semantic names with the
    // material's values, and only then are they undefined and pointed at the input members. The
    // other way round would put input.position where HLSL expects a semantic. The PIX_ macros may
    // name members that PixelInput lacks, such as tangent, since a macro is not resolved until it
    // is used.
    extern const ShaderPiece PBS_VERTEX = makePiece(TEXT);
}
