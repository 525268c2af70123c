#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Shader;

    namespace dx12
    {
        // The two built-in shaders whose texts this back-end writes its own way, registered under the shader
        // manager's built-in names with their hidden programs; the other built-ins are the Direct3D 11 ones. A
        // creator whose shader exists returns it as it is; a program that does not compile is logged and its
        // shader registered anyway.
        // Flat grey, its pass buffer at an explicit b0.
        QV_GRAPHICS_API Shader* initBuiltInPositionShader();
        // Textured with "QUENVAR_DEFAULT_TEXTURE" and lit by one directional light.
        QV_GRAPHICS_API Shader* initBuiltInUvNormalShader();
    }
}
