/*
 * Builds the hidden program, sampler, shader and compositor that show one mip of a texture in a
 * preview window. The shader has to be set up before the compositor source is processed, because
 * the compositor's postProcess pass refers to it by name. The two vectors of the pixel stage's
 * constant buffer start at zero; the preview messages later find the shader by name and write the
 * mip and the texture's size there.
 */
#include <qvEditor/textures/TexturePreview.h>

#include <qvEditor/picking/EditorPrograms.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvEditor
{
    // The position goes through untransformed, so the vertices must already be in clip space. Both
    // forms pass the uvs on for the pixel stage to turn into a texel column and row.
    const char* const TEXTURE_PREVIEW_VERTEX = R"(#if defined(QV_HLSL)
struct VertexInput
{
    float4 position : POSITION;
    float2 uvs : TEXCOORD0;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : TEXCOORD0;
};

PixelInput main(VertexInput input)
{
    PixelInput output;
    output.position = input.position;
    output.uvs = input.uvs;
    return output;
}
#else
layout(location = 0) in vec4 POSITION;
layout(location = 1) in vec2 TEXCOORD;
out vec2 PIX_UVS;

void main()
{
    gl_Position = POSITION;
    PIX_UVS = TEXCOORD;
}
#endif
)";

    // Each texel of the level covers an even block of the window (the panel keeps the window's ratio the
    // texture's); a dimension that shifts to 0 reads with a factor of 1.
    const char* const TEXTURE_PREVIEW_PIXEL = R"(#if defined(QV_HLSL)
cbuffer info
{
    float4 previewInfo;
    float4 textureInfo;
};

#define TEX_MIP previewInfo.x
#define TEX_WIDTH textureInfo.x
#define TEX_HEIGHT textureInfo.y
#define TEX_DEPTH textureInfo.z

struct PixelInput
{
    float4 position : SV_POSITION;
    float2 uvs : TEXCOORD0;
};

Texture2D selectedTex : register(t0);
SamplerState defaultSampler : register(s0);

float4 main(PixelInput input) : SV_TARGET
{
    float column = input.uvs.x * max(1.0, (float)((int)TEX_WIDTH >> (int)TEX_MIP));
    float row = input.uvs.y * max(1.0, (float)((int)TEX_HEIGHT >> (int)TEX_MIP));
    return selectedTex.Load(int3(column, row, TEX_MIP));
}
#else
layout(binding = 0, std140) uniform info
{
    vec4 previewInfo;
    vec4 textureInfo;
};

layout(binding = 0) uniform sampler2D selectedTex;
in vec2 PIX_UVS;
out vec4 OUT_COLOR;

void main()
{
    int mip = int(previewInfo.x);
    float column = PIX_UVS.x * max(1.0, float(int(textureInfo.x) >> mip));
    float row = PIX_UVS.y * max(1.0, float(int(textureInfo.y) >> mip));
    OUT_COLOR = texelFetch(selectedTex, ivec2(int(column), int(row)), mip);
}
#endif
)";

    namespace
    {
        // Written with the keys of the renderer's compositor reader.
        constexpr const char* PREVIEW_COMPOSITOR = R"({
    "name": "TEX_PREVIEW_COMPOSITOR",
    "nodes": [
        {"name": "TEX_PREVIEW_NODE", "operations": [
            {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "QUENVAR_DEPTH_BUFFER", "passes": [
                {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": true,
                 "clearColor": "0.1, 0.5, 0.2, 1"},
                {"type": "postProcess", "shader": "EDITOR_TEXTURE_PREVIEW"}]}]}]
})";
    }

    void createTexturePreviewShader()
    {
        // Only the vertex and pixel stages get a source; the middle entry stays null.
        qvGraphics::Program* program =
            makeEditorProgram(TexturePreviewNames::PROGRAM, {TEXTURE_PREVIEW_VERTEX, nullptr, TEXTURE_PREVIEW_PIXEL});
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->createOrRetrieve(TexturePreviewNames::SHADER);
        qvGraphics::Sampler* sampler =
            qvGraphics::SamplerManager::getInstance()->createOrRetrieve(TexturePreviewNames::SAMPLER);
        // Leaving here does not stop createTexturePreviewResources, which still makes the
        // compositor; the frame request therefore tests the shader as well.
        if (shader == nullptr || sampler == nullptr)
            return;
        shader->setHidden(true);
        sampler->setHidden(true);
        shader->setProgram(program);
        sampler->load();
        // The sampler's filter does not affect the picture: Load and texelFetch both read a single
        // texel by integer coordinates.
        shader->addSampler(sampler, 0, 0);
        // A null texture opens the binding that UpdateTexPreviewMessage fills with setTexture at
        // the same two indices.
        shader->addTexture(nullptr, 0, 0);
        // The slots are added in the order the pixel stage declares its vectors: previewInfo, then
        // textureInfo. While both are zero the mip is 0 and the width 0 >> 0 is raised to 1, so
        // any u below 1 truncates to column 0.
        if (qvGraphics::ConstantBuffer* constants = shader->addConstantBuffer(0, 0))
            for (int slot = 0; slot < 2; ++slot)
                if (qvGraphics::ShaderPassMemorySlot* value = constants->addPassMemorySlot())
                    value->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
    }

    void createTexturePreviewResources()
    {
        createTexturePreviewShader();
        // The names inside the source must stay equal to the SHADER and COMPOSITOR constants: the
        // pass refers to the first, and the frame request looks the compositor up by the second.
        qvGraphics::ContentLoadResult<qvGraphics::Compositor> compositors =
            qvGraphics::ContentLoader::processCompositorSources(PREVIEW_COMPOSITOR);
        // A source that gave no compositor leaves the list empty, and front() on an empty list is
        // undefined.
        if (!compositors._objects.empty())
            compositors._objects.front()->setHidden(true);
    }
}
