/*
 * Builds two of the shader manager's default shaders from the program texts in the portable table.
 */
#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>

#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The program's name and texts come from the portable table, which the HLSL check compiles too.
            Shader* buildFromTable(DX12_BUILT_IN_PROGRAM program, const qvMemory::StringView& shaderName,
                                   std::initializer_list<qvMaths::Vector> passVectors, bool textured)
            {
                // The enum value is the table index, so the enum and the table must keep the same
                // order.
                const HlslBuiltInProgram& texts = dx12BuiltInPrograms[program];
                // passVectors only refers to the caller's temporary array, which is gone once the
                // calling expression has ended.
                return buildBuiltInShader({texts.programName, shaderName, texts.vertex, texts.pixel, true, passVectors, textured});
            }
        }

        Shader* initBuiltInPositionShader()
        {
            return buildFromTable(DX12_BUILT_IN_POSITION, ShaderManager::DEFAULT_POSITION_SHADER, {}, false);
        }

        Shader* initBuiltInUvNormalShader()
        {
            // Normalizing makes the direction a unit vector: (0.3, -0.3, 0.3) has a length of
            // about 0.52 and becomes about (0.577, -0.577, 0.577).
            const qvMaths::Vector lightDirection = qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.f).getNormalizedVec3();
            return buildFromTable(DX12_BUILT_IN_UV_NORMAL, ShaderManager::DEFAULT_UV_NORMAL_SHADER,
                                  {qvMaths::Vector(0.5f, 0.5f, 0.5f, 1.f), lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.4f)},
                                  true);
        }
    }
}
