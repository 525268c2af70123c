/*
 * Pixel stage that copies a texture one to one, without touching its alpha.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarCalverin/shaderSources/SharedTexts.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The source's four channels at the pixel's texture coordinates.
        constexpr char TEXT_START[] = R"(

qvTexture2dDecl(sourceTexture, 0);
qvSamplerDecl(sourceSampler, 0);

)";
        constexpr char TEXT_END[] = R"(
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
        // UV_PIXEL_INPUT opens the #ifdef QV_HLSL that TEXT_END continues with #else and closes,
        // so the three must stay in this order.
        constexpr auto TEXT = joinTexts(TEXT_START, UV_PIXEL_INPUT, TEXT_END);
    }

    extern const ShaderPiece TEXTURE_COPY_PIXEL = makePiece(TEXT.text);
}
