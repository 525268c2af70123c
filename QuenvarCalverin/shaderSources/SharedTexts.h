#pragma once

#include <QuenvarCalverin/shaderSources/JoinedText.h>

// Pieces of text that several programs' stages share word for word, joined into each stage's text by
// joinTexts; each opens or closes what its comment says, so the stage around it reads on.
namespace qvCalverin::shaderSources
{
    // Opens the HLSL half of a full-screen pixel stage with its input, the quad's uv.
    inline constexpr char UV_PIXEL_INPUT[] = R"(#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
};
)";

    // Both entries of a full-screen pixel stage, each opened with the pixel's uv in `uv`: what follows is the
    // body the two languages share, closed by the stage itself.
    inline constexpr auto UV_PIXEL_ENTRY = joinTexts(UV_PIXEL_INPUT, R"(
float4 main(PixelInput input) : SV_TARGET
{
    qvFloat2 uv = input.uvs;
#else
in vec2 PIX_TEXCOORD;
out vec4 OUT_COLOR;

void main()
{
    qvFloat2 uv = PIX_TEXCOORD;
#endif
)");

    // The corner of a full-screen quad's four that a vertex is, for the HLSL half of a vertex stage.
    inline constexpr char CORNER_BY_VERTEX_INDEX[] = R"(// Wine's HLSL compiler ends its process on an array indexed by the vertex index: the four corners are
// weighed instead, 1 for the vertex's own and 0 for the others, which gives exactly the indexed value.
#ifndef QV_CORNER_BY_VERTEX_INDEX
#define QV_CORNER_BY_VERTEX_INDEX(corners, id)                                                   \
    (corners[0] * saturate(1.0 - abs((float)(id))) + corners[1] * saturate(1.0 - abs((float)(id) - 1.0)) + \
     corners[2] * saturate(1.0 - abs((float)(id) - 2.0)) + corners[3] * saturate(1.0 - abs((float)(id) - 3.0)))
#endif
)";

    // The HLSL vertex input of a full-screen quad whose four corners each carry a direction, with the
    // chooser of a corner by the vertex index.
    inline constexpr auto CORNER_VERTEX_INPUT = joinTexts(CORNER_BY_VERTEX_INDEX, R"(struct VertexInput
{
    float4 position : POSITION;
    float2 uvs : TEXCOORD;
    uint vertexId : SV_VertexID;
};
)");

    // Closes a pixel stage whose body left its colour in `result`: returned in HLSL, written out in GLSL (the
    // tab is the stage texts' closing indentation).
    inline constexpr char RESULT_PIXEL_EXIT[] = R"(#ifdef QV_HLSL
    return result;
#else
    OUT_COLOR = result;
#endif
}
)" "\t";
}
