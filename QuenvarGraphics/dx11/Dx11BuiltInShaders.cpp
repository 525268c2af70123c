/*
 * Builds the built-in shaders by joining an entry of the dx11BuiltInPrograms table with a shader
 * name from ShaderManager. The init functions differ only in the data they give: the program,
 * whether it draws geometry, its pass vectors and whether it is textured. buildFromTable adds the
 * table's texts and hands everything to buildBuiltInShader.
 */
#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInTexts.h>

#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Both constants may be initialised at start-up, in no fixed order relative to other
            // source files, so the init functions that use them must not be called from another
            // file's static initialisers.
            const qvMaths::Vector ambient(0.5f, 0.5f, 0.5f, 1.f);
            // The three components have equal magnitudes, so at unit length each is about 0.577,
            // from 0.3 / sqrt(0.27), with y negative.
            const qvMaths::Vector lightDirection = qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.f).getNormalizedVec3();

            // The program's name and texts come from the portable table, which the HLSL check compiles too.
            Shader* buildFromTable(DX11_BUILT_IN_PROGRAM program, const qvMemory::StringView& shaderName, bool drawsGeometry,
                                   std::initializer_list<qvMaths::Vector> passVectors, bool textured)
            {
                // The enumerator is the index, so the table's order must follow the enum's values.
                const HlslBuiltInProgram& texts = dx11BuiltInPrograms[program];
                return buildBuiltInShader(
                    {texts.programName, shaderName, texts.vertex, texts.pixel, drawsGeometry, passVectors, textured});
            }
        }

        Shader* initBuiltInEmptyShader()
        {
            return buildFromTable(DX11_BUILT_IN_EMPTY, ShaderManager::DEFAULT_EMPTY_SHADER, false, {}, false);
        }

        Shader* initBuiltInPositionShader()
        {
            return buildFromTable(DX11_BUILT_IN_POSITION, ShaderManager::DEFAULT_POSITION_SHADER, true, {}, false);
        }

        Shader* initBuiltInNormalShader()
        {
            return buildFromTable(DX11_BUILT_IN_NORMAL, ShaderManager::DEFAULT_NORMAL_SHADER, true,
                                  {ambient, lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 1.f)}, false);
        }

        Shader* initBuiltInUvShader()
        {
            // Only the ambient vector is passed; the light direction goes to the two programs with
            // normals.
            return buildFromTable(DX11_BUILT_IN_UV, ShaderManager::DEFAULT_UV_SHADER, true, {ambient}, true);
        }

        Shader* initBuiltInUvNormalShader()
        {
            return buildFromTable(DX11_BUILT_IN_UV_NORMAL, ShaderManager::DEFAULT_UV_NORMAL_SHADER, true,
                                  {ambient, lightDirection, qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.4f)}, true);
        }
    }
}
