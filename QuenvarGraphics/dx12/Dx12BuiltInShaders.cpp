#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Constant-buffer and instance matrices are stored row by row; some compilers ignore the flag that
            // asks for that packing, none ignores the pragma.
#define QV_DX12_PRELUDE "#pragma pack_matrix(row_major)\n"
#define QV_DX12_PROJECTED_POSITION \
    "    matrix mvp = mul(proj, mul(view, input.world));\n" \
    "    output.position = mul(mvp, input.position);\n"

            const char* const positionVertex = QV_DX12_PRELUDE
                "cbuffer PassBuffer : register(b0)\n"
                "{\n"
                "    matrix view;\n"
                "    matrix proj;\n"
                "};\n"
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                "struct PixelInput\n"
                "{\n"
                "    float4 position : SV_POSITION;\n"
                "};\n"
                "PixelInput main(VertexInput input)\n"
                "{\n"
                "    PixelInput output;\n"
                QV_DX12_PROJECTED_POSITION
                "    return output;\n"
                "}\n";
            const char* const positionPixel = QV_DX12_PRELUDE
                "float4 main(float4 position : SV_POSITION) : SV_TARGET\n"
                "{\n"
                "    return float4(0.5, 0.5, 0.5, 1.0);\n"
                "}\n";

            // The vertex stage's output is the pixel stage's input.
#define QV_DX12_LIT_VARYINGS \
    "struct Varyings\n" \
    "{\n" \
    "    float4 position : SV_POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float2 uvs : TEXCOORD0;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "    float4 lightDir : LIGHTDIR;\n" \
    "    float4 diffuseLight : DIFFUSE;\n" \
    "};\n"

            const char* const uvNormalVertex = QV_DX12_PRELUDE
                "cbuffer PassBuffer\n"
                "{\n"
                "    matrix view;\n"
                "    matrix proj;\n"
                "    float4 ambient;\n"
                "    float4 lightDir;\n"
                "    float4 diffuseLight;\n"
                "};\n"
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float3 normal : NORMAL;\n"
                "    float2 uvs : TEXCOORD;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_DX12_LIT_VARYINGS
                "Varyings main(VertexInput input)\n"
                "{\n"
                "    Varyings output;\n"
                QV_DX12_PROJECTED_POSITION
                "    output.normal = normalize(mul(input.world, input.normal));\n"
                "    output.uvs = input.uvs;\n"
                "    output.ambient = ambient;\n"
                "    output.lightDir = lightDir;\n"
                "    output.diffuseLight = diffuseLight;\n"
                "    return output;\n"
                "}\n";
            const char* const uvNormalPixel = QV_DX12_PRELUDE
                "Texture2D inputTex;\n"
                "SamplerState inputSampler;\n"
                QV_DX12_LIT_VARYINGS
                "float4 main(Varyings input) : SV_TARGET\n"
                "{\n"
                "    float intensity = saturate(dot(input.normal, -input.lightDir.xyz));\n"
                "    float4 texel = inputTex.Sample(inputSampler, input.uvs);\n"
                "    return saturate((input.ambient + input.diffuseLight * intensity) * texel);\n"
                "}\n";

#undef QV_DX12_LIT_VARYINGS
#undef QV_DX12_PROJECTED_POSITION
#undef QV_DX12_PRELUDE
        }

        Shader* initBuiltInPositionShader()
        {
            return buildBuiltInShader(
                {"QUENVAR_POSITION_PROGRAM", ShaderManager::DEFAULT_POSITION_SHADER, positionVertex, positionPixel, true, {}, false});
        }

        Shader* initBuiltInUvNormalShader()
        {
            const qvMaths::Vector lightDirection = qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.f).getNormalizedVec3();
            return buildBuiltInShader({"QUENVAR_UV_NORMAL_PROGRAM", ShaderManager::DEFAULT_UV_NORMAL_SHADER, uvNormalVertex,
                                       uvNormalPixel, true,
                                       {qvMaths::Vector(0.5f, 0.5f, 0.5f, 1.f), lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.4f)},
                                       true});
        }
    }
}
