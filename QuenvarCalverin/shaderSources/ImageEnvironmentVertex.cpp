#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The quad's position and uv passed on; except with FLAT, each corner also takes the camera's
        // world-space direction through it, chosen by the vertex index, so that interpolation gives every
        // pixel its view direction.
        constexpr char TEXT_START[] = R"(

#ifndef FLAT
qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 CAMERA_DIRECTIONS[4];
};
#endif

#ifdef QV_HLSL
)";
        constexpr char TEXT_END[] = R"(
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
    float3 direction : PIX_DIRECTION;
};

PixelInput main(VertexInput input)
{
    PixelInput result;
    result.position = input.position;
    result.uvs = input.uvs;
#ifdef FLAT
    result.direction = float3(0.0, 0.0, 0.0);
#else
    result.direction = QV_CORNER_BY_VERTEX_INDEX(CAMERA_DIRECTIONS, input.vertexId).xyz;
#endif
    return result;
}
#else
in vec4 POSITION;
in vec2 TEXCOORD;
out vec2 PIX_TEXCOORD;
out vec3 PIX_DIRECTION;

void main()
{
    gl_Position = POSITION;
    PIX_TEXCOORD = TEXCOORD;
#ifdef FLAT
    PIX_DIRECTION = vec3(0.0, 0.0, 0.0);
#else
    PIX_DIRECTION = CAMERA_DIRECTIONS[gl_VertexID].xyz;
#endif
}
#endif
	)";
        constexpr auto TEXT = joinTexts(TEXT_START, CORNER_VERTEX_INPUT.text, TEXT_END);
    }

    extern const ShaderPiece IMAGE_ENVIRONMENT_VERTEX = makePiece(TEXT.text);
}
