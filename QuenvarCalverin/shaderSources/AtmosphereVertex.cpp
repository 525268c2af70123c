#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The full-screen square, each corner also carrying the camera's ray through it in world and in view
        // space, picked by the vertex index: interpolated, every pixel gets its own view ray.
        constexpr char TEXT_START[] = R"(

qvConstantBufferDecl(VertexConstants, 0)
{
    qvFloat4 CAM_WORLD_CORNERS[4];
    qvFloat4 CAM_VIEW_CORNERS[4];
};

#ifdef QV_HLSL
)";
        constexpr char TEXT_END[] = R"(
struct PixelInput
{
    float4 position : SV_POSITION;
    float4 camDirectionWorld : CAM_DIRECTION_WORLD;
    float4 camDirectionView : CAM_DIRECTION_VIEW;
    float2 uvs : TEXCOORD;
};

PixelInput main(VertexInput input)
{
    PixelInput result;
    result.position = input.position;
    result.uvs = input.uvs;
    result.camDirectionWorld = QV_CORNER_BY_VERTEX_INDEX(CAM_WORLD_CORNERS, input.vertexId);
    result.camDirectionView = QV_CORNER_BY_VERTEX_INDEX(CAM_VIEW_CORNERS, input.vertexId);
    return result;
}
#else
in vec4 POSITION;
in vec2 TEXCOORD;
out vec2 PIX_UVS;
out vec4 PIX_CAM_WORLD_DIR;
out vec4 PIX_CAM_VIEW_DIR;

void main()
{
    gl_Position = POSITION;
    PIX_UVS = TEXCOORD;
    PIX_CAM_WORLD_DIR = CAM_WORLD_CORNERS[gl_VertexID];
    PIX_CAM_VIEW_DIR = CAM_VIEW_CORNERS[gl_VertexID];
}
#endif
	)";
        constexpr auto TEXT = joinTexts(TEXT_START, CORNER_VERTEX_INPUT.text, TEXT_END);
    }

    extern const ShaderPiece ATMOSPHERE_VERTEX = makePiece(TEXT.text);
}
