#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInHlsl.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The Direct3D 11 texts, but for the position program's pass buffer, given its register explicitly.
            const char* const positionVertex = QV_POSITION_VERTEX("cbuffer PassBuffer : register(b0)\n");
            const char* const positionPixel = QV_POSITION_PIXEL;
            const char* const uvNormalVertex = QV_UV_NORMAL_VERTEX;
            const char* const uvNormalPixel = QV_UV_NORMAL_PIXEL;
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
