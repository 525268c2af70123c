#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Shader;

    namespace dx11
    {
        // The five shaders every scene can draw with and no user resource backs, registered under the shader
        // manager's built-in names with their hidden programs. A builder whose shader exists returns it as
        // it is. A program that does not compile is logged; its shader is registered anyway.
        QV_GRAPHICS_API Shader* initBuiltInEmptyShader();
        // Flat grey.
        QV_GRAPHICS_API Shader* initBuiltInPositionShader();
        // Lit by one directional light.
        QV_GRAPHICS_API Shader* initBuiltInNormalShader();
        // Textured with "QUENVAR_DEFAULT_TEXTURE".
        QV_GRAPHICS_API Shader* initBuiltInUvShader();
        QV_GRAPHICS_API Shader* initBuiltInUvNormalShader();
    }
}
