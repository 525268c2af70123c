#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Every text starts by asking for row-major matrices: constant-buffer and instance matrices are
            // stored row by row, and some compilers ignore the flag that asks for the same.
#define QV_BUILT_IN_PRELUDE "#pragma pack_matrix(row_major)\n"

            const char* const emptyVertex = QV_BUILT_IN_PRELUDE
                "float4 main() : SV_POSITION\n"
                "{\n"
                "    return float4(0.0, 0.0, 0.0, 0.0);\n"
                "}\n";
            const char* const emptyPixel = QV_BUILT_IN_PRELUDE
                "float4 main() : SV_TARGET\n"
                "{\n"
                "    return float4(0.0, 0.0, 0.0, 0.0);\n"
                "}\n";

            // Each vertex stage's output is its pixel stage's input: one text for both.
#define QV_POSITION_PIXEL_INPUT \
    "struct PixelInput\n"       \
    "{\n"                       \
    "    float4 position : SV_POSITION;\n" \
    "};\n"
#define QV_LIT_PIXEL_INPUT \
    "struct PixelInput\n"  \
    "{\n"                  \
    "    float4 position : SV_POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "    float4 lightDir : LIGHTDIR;\n" \
    "    float4 diffuseLight : DIFFUSE;\n" \
    "};\n"
#define QV_UV_PIXEL_INPUT \
    "struct PixelInput\n" \
    "{\n"                 \
    "    float4 position : SV_POSITION;\n" \
    "    float2 uvs : TEXCOORD0;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "};\n"
#define QV_UV_LIT_PIXEL_INPUT \
    "struct PixelInput\n"     \
    "{\n"                     \
    "    float4 position : SV_POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float2 uvs : TEXCOORD0;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "    float4 lightDir : LIGHTDIR;\n" \
    "    float4 diffuseLight : DIFFUSE;\n" \
    "};\n"
#define QV_LIT_PASS_BUFFER \
    "cbuffer PassBuffer\n"  \
    "{\n"                   \
    "    matrix view;\n"    \
    "    matrix proj;\n"    \
    "    float4 ambient;\n" \
    "    float4 lightDir;\n" \
    "    float4 diffuseLight;\n" \
    "};\n"
            // The first lines of every vertex stage that draws geometry.
#define QV_VERTEX_MAIN_START \
    "PixelInput main(VertexInput input)\n" \
    "{\n" \
    "    PixelInput output;\n" \
    "    matrix mvp = mul(proj, mul(view, input.world));\n" \
    "    output.position = mul(mvp, input.position);\n"
#define QV_TEXTURE_INPUTS \
    "Texture2D inputTex;\n" \
    "SamplerState inputSampler;\n"
#define QV_LIGHT_INTENSITY "    float lightIntensity = saturate(dot(input.normal, -input.lightDir.xyz));\n"

            const char* const positionVertex = QV_BUILT_IN_PRELUDE
                "cbuffer PassBuffer\n"
                "{\n"
                "    matrix view;\n"
                "    matrix proj;\n"
                "};\n"
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_POSITION_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    return output;\n"
                "}\n";
            const char* const positionPixel = QV_BUILT_IN_PRELUDE QV_POSITION_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                "    return float4(0.5, 0.5, 0.5, 1.0);\n"
                "}\n";

            const char* const normalVertex = QV_BUILT_IN_PRELUDE QV_LIT_PASS_BUFFER
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float3 normal : NORMAL;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_LIT_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    output.normal = normalize(mul(input.world, input.normal));\n"
                "    output.ambient = ambient;\n"
                "    output.lightDir = lightDir;\n"
                "    output.diffuseLight = diffuseLight;\n"
                "    return output;\n"
                "}\n";
            const char* const normalPixel = QV_BUILT_IN_PRELUDE QV_LIT_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                QV_LIGHT_INTENSITY
                "    return saturate(input.ambient + input.diffuseLight * lightIntensity);\n"
                "}\n";

            const char* const uvVertex = QV_BUILT_IN_PRELUDE
                "cbuffer PassBuffer\n"
                "{\n"
                "    matrix view;\n"
                "    matrix proj;\n"
                "    float4 ambient;\n"
                "};\n"
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float2 uvs : TEXCOORD;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_UV_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    output.uvs = input.uvs;\n"
                "    output.ambient = ambient;\n"
                "    return output;\n"
                "}\n";
            const char* const uvPixel = QV_BUILT_IN_PRELUDE QV_TEXTURE_INPUTS QV_UV_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                "    float4 color = inputTex.Sample(inputSampler, input.uvs);\n"
                "    return saturate(color * input.ambient);\n"
                "}\n";

            const char* const uvNormalVertex = QV_BUILT_IN_PRELUDE QV_LIT_PASS_BUFFER
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float3 normal : NORMAL;\n"
                "    float2 uvs : TEXCOORD;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_UV_LIT_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    output.normal = normalize(mul(input.world, input.normal));\n"
                "    output.uvs = input.uvs;\n"
                "    output.ambient = ambient;\n"
                "    output.lightDir = lightDir;\n"
                "    output.diffuseLight = diffuseLight;\n"
                "    return output;\n"
                "}\n";
            const char* const uvNormalPixel = QV_BUILT_IN_PRELUDE QV_TEXTURE_INPUTS QV_UV_LIT_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                QV_LIGHT_INTENSITY
                "    float4 texColor = inputTex.Sample(inputSampler, input.uvs);\n"
                "    return saturate((input.ambient + input.diffuseLight * lightIntensity) * texColor);\n"
                "}\n";

#undef QV_LIGHT_INTENSITY
#undef QV_TEXTURE_INPUTS
#undef QV_VERTEX_MAIN_START
#undef QV_LIT_PASS_BUFFER
#undef QV_UV_LIT_PIXEL_INPUT
#undef QV_UV_PIXEL_INPUT
#undef QV_LIT_PIXEL_INPUT
#undef QV_POSITION_PIXEL_INPUT
#undef QV_BUILT_IN_PRELUDE

            const qvMaths::Vector ambient(0.5f, 0.5f, 0.5f, 1.f);
            const qvMaths::Vector lightDirection = qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.f).getNormalizedVec3();
        }

        Shader* initBuiltInEmptyShader()
        {
            return buildBuiltInShader({"QUENVAR_EMPTY_PROGRAM", ShaderManager::DEFAULT_EMPTY_SHADER, emptyVertex, emptyPixel, false, {}, false});
        }

        Shader* initBuiltInPositionShader()
        {
            return buildBuiltInShader(
                {"QUENVAR_POSITION_PROGRAM", ShaderManager::DEFAULT_POSITION_SHADER, positionVertex, positionPixel, true, {}, false});
        }

        Shader* initBuiltInNormalShader()
        {
            return buildBuiltInShader({"QUENVAR_NORMAL_PROGRAM", ShaderManager::DEFAULT_NORMAL_SHADER, normalVertex, normalPixel, true,
                                {ambient, lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 1.f)}, false});
        }

        Shader* initBuiltInUvShader()
        {
            return buildBuiltInShader({"QUENVAR_UV_PROGRAM", ShaderManager::DEFAULT_UV_SHADER, uvVertex, uvPixel, true, {ambient}, true});
        }

        Shader* initBuiltInUvNormalShader()
        {
            return buildBuiltInShader({"QUENVAR_UV_NORMAL_PROGRAM", ShaderManager::DEFAULT_UV_NORMAL_SHADER, uvNormalVertex, uvNormalPixel, true,
                                {ambient, lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.4f)}, true});
        }
    }
}
