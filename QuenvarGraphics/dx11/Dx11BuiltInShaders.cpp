#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInHlsl.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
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

            const char* const positionVertex = QV_POSITION_VERTEX("cbuffer PassBuffer\n");
            const char* const positionPixel = QV_POSITION_PIXEL;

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

            const char* const uvNormalVertex = QV_UV_NORMAL_VERTEX;
            const char* const uvNormalPixel = QV_UV_NORMAL_PIXEL;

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
