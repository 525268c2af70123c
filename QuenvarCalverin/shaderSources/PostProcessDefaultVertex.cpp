/*
 * The text hands a quad's vertices on untouched, for both shading languages. No matrix is applied,
 * so the positions must already be in clip space.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The full-screen square passes its position through; programs that read no uv leave it out with
        // QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV.
        constexpr char TEXT[] = R"(

// ---- QV_POST_PROCESS_DEFAULT_VERTEX_PROGRAM ----
#ifdef QV_HLSL
struct VertexInput
{
    float4 position : POSITION;
#ifndef QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV
    float2 uvs : TEXCOORD;
#endif
};

struct PixelInput
{
    float4 position : SV_POSITION;
#ifndef QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV
    float2 uvs : PIX_TEXCOORD;
#endif
};

PixelInput main(VertexInput input)
{
    PixelInput result;
    result.position = input.position;
#ifndef QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV
    result.uvs = input.uvs;
#endif
    return result;
}
#else
in vec4 POSITION;
in vec2 TEXCOORD;
#ifndef QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV
out vec2 PIX_TEXCOORD;
#endif

void main()
{
    gl_Position = POSITION;
#ifndef QV_POST_PROCESS_DEFAULT_VERTEX_DISABLE_UV
    PIX_TEXCOORD = TEXCOORD;
#endif
}
#endif
// ---- QV_POST_PROCESS_DEFAULT_VERTEX_PROGRAM ----
	)";
    }

    // The disable define has to agree with the pixel stage: with it PixelInput loses its uvs
    // member and GLSL its PIX_TEXCOORD output, so a pixel stage that declares either needs the
    // define left unset.
    extern const ShaderPiece POST_PROCESS_DEFAULT_VERTEX = makePiece(TEXT);
}
