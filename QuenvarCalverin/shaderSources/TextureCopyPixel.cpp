#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The source's four channels at the pixel's texture coordinates.
        constexpr char TEXT[] = R"(

qvTexture2dDecl(sourceTexture, 0);
qvSamplerDecl(sourceSampler, 0);

#ifdef QV_HLSL
struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : PIX_TEXCOORD;
};

float4 main(PixelInput input) : SV_TARGET
{
    return qvSample(sourceTexture, sourceSampler, input.uvs);
}
#else
in vec2 PIX_TEXCOORD;
out vec4 OUT_COLOR;

void main()
{
    OUT_COLOR = qvSample(sourceTexture, sourceSampler, PIX_TEXCOORD);
}
#endif
	)";
    }

    extern const ShaderPiece TEXTURE_COPY_PIXEL = makePiece(TEXT);
}
