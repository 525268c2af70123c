#pragma once

#include <QuenvarCalverin/PbsMaterialInfo.h>

namespace qvGraphics
{
    class Program;
    class Shader;
}

namespace qvCalverin
{
    // Binds the program, the camera and material constant buffers, the two instance slots, the textures and
    // their samplers to the shader, and writes the material buffer's slot indices into the settings. The
    // shader's load result.
    bool bindPbsShader(qvGraphics::Shader& shader, qvGraphics::Program* program, PbsMaterialInfo& info);

    // A single value as a row of the material buffer holds it: in x, with w 1.
    inline qvMaths::Vector scalarRow(float value) { return qvMaths::Vector(value, 0.0f, 0.0f, 1.0f); }

    // The material's fixed binding slots.
    constexpr unsigned int PBS_MATERIAL_BUFFER_SLOT = 1;
    constexpr unsigned int PBS_SHADOW_TEXTURE_SLOT = 8;
    constexpr unsigned int PBS_ENVIRONMENT_TEXTURE_SLOT = 9;
    constexpr unsigned int PBS_IRRADIANCE_TEXTURE_SLOT = 10;
}
