#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics::gles
{
    // One built-in program in GLSL and the shader that feeds it. The stage texts carry no version line: the
    // program compilation puts the prelude in front of them.
    struct BuiltInProgram
    {
        const char* shaderName;
        const char* programName;
        const char* vertex;
        const char* pixel;
        // Pass-buffer members fed, in order: view, proj, ambient, lightDir, diffuseLight.
        unsigned int passMembers;
        // The diffuse light of the lit programs.
        float diffuse[4];
        // Samples the default texture with the default sampler at slot 0.
        bool textured;
    };

    // Empty, normal, position, UV and UV-normal, in the order the renderer creates them.
    QV_GRAPHICS_API const BuiltInProgram* getBuiltInPrograms(unsigned int& count);

    // Each makes its program and shader unless a shader of that name exists already.
    QV_GRAPHICS_API void initBuiltInEmptyShader();
    QV_GRAPHICS_API void initBuiltInNormalShader();
    QV_GRAPHICS_API void initBuiltInPositionShader();
    QV_GRAPHICS_API void initBuiltInUvShader();
    QV_GRAPHICS_API void initBuiltInUvNormalShader();
}
