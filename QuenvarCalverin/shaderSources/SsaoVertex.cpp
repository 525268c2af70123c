#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The quad's position and uv passed on; with DEPTH_BUFFER each corner also takes the camera's
        // view-space direction (at unit depth) through it, chosen by the vertex index, so that interpolation
        // gives every pixel its view ray.
        constexpr char TEXT[] = R"(

#ifdef DEPTH_BUFFER
qvConstantBufferDecl(ConstantsVertex, 1)
{
    qvFloat4 camViewCorners[4];
};
#endif

#ifdef QV_HLSL
// Wine's HLSL compiler ends its process on an array indexed by the vertex index: the four corners are
// weighed instead, 1 for the vertex's own and 0 for the others, which gives exactly the indexed value.
#ifndef QV_CORNER_BY_VERTEX_INDEX
#define QV_CORNER_BY_VERTEX_INDEX(corners, id)                                                   \
    (corners[0] * saturate(1.0 - abs((float)(id))) + corners[1] * saturate(1.0 - abs((float)(id) - 1.0)) + \
     corners[2] * saturate(1.0 - abs((float)(id) - 2.0)) + corners[3] * saturate(1.0 - abs((float)(id) - 3.0)))
#endif
struct VertexInput
{
    float4 position : POSITION;
    float2 uvs : TEXCOORD;
    uint vertexId : SV_VertexID;
};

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
    }

    extern const ShaderPiece SSAO_VERTEX = makePiece(TEXT);
}
