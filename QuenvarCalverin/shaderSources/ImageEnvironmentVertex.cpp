#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The quad's position and uv passed on; except with FLAT, each corner also takes the camera's
        // world-space direction through it, chosen by the vertex index, so that interpolation gives every
        // pixel its view direction.
        constexpr char TEXT[] = R"(

#ifndef FLAT
qvConstantBufferDecl(Constants, 0)
{
    qvFloat4 CAMERA_DIRECTIONS[4];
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
    }

    extern const ShaderPiece IMAGE_ENVIRONMENT_VERTEX = makePiece(TEXT);
}
