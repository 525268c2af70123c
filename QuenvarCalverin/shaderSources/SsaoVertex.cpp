#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The quad's position and uv passed on; with DEPTH_BUFFER each corner also takes the camera's
        // view-space direction (at unit depth) through it, chosen by the vertex index, so that interpolation
        // gives every pixel its view ray.
        constexpr char TEXT_START[] = R"(

#ifdef DEPTH_BUFFER
qvConstantBufferDecl(ConstantsVertex, 1)
{
    qvFloat4 camViewCorners[4];
};
#endif

#ifdef QV_HLSL
)";
        constexpr char TEXT_END[] = R"(
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
    float3 viewDirection : PIX_VIEW_DIRECTION;
};

PixelInput main(VertexInput input)
{
    PixelInput result;
    result.position = input.position;
    result.uvs = input.uvs;
#ifdef DEPTH_BUFFER
    result.viewDirection = QV_CORNER_BY_VERTEX_INDEX(camViewCorners, input.vertexId).xyz;
#else
    result.viewDirection = float3(0.0, 0.0, 0.0);
#endif
    return result;
}
#else
in vec4 POSITION;
in vec2 TEXCOORD;
out vec2 PIX_TEXCOORD;
out vec3 PIX_VIEW_DIRECTION;

void main()
{
    gl_Position = POSITION;
    PIX_TEXCOORD = TEXCOORD;
#ifdef DEPTH_BUFFER
    PIX_VIEW_DIRECTION = camViewCorners[gl_VertexID].xyz;
#else
    PIX_VIEW_DIRECTION = vec3(0.0, 0.0, 0.0);
#endif
}
#endif
	)";
        constexpr auto TEXT = joinTexts(TEXT_START, CORNER_VERTEX_INPUT.text, TEXT_END);
    }

    extern const ShaderPiece SSAO_VERTEX = makePiece(TEXT.text);
}
