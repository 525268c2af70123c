#pragma once

namespace qvEditor
{
    // The hidden objects every texture panel's preview draws with; created on the first preview.
    namespace TexturePreviewNames
    {
        inline constexpr const char* PROGRAM = "EDITOR_PREVIEW_PROGRAM";
        inline constexpr const char* SHADER = "EDITOR_TEXTURE_PREVIEW";
        inline constexpr const char* SAMPLER = "TEX_PREVIEW_SAMPLER";
        inline constexpr const char* COMPOSITOR = "TEX_PREVIEW_COMPOSITOR";
    }

    // The program's stages: one texel of the chosen mip read without filtering. The Direct3D back-ends
    // define QV_HLSL; OpenGL reads the GLSL form of the same fetch.
    extern const char* const TEXTURE_PREVIEW_VERTEX;
    extern const char* const TEXTURE_PREVIEW_PIXEL;

    // Graphics thread. The program, sampler and shader, created or retrieved and set up: constant buffer 0
    // holds the mip shown (slot 0) and the texture's size (slot 1).
    void createTexturePreviewShader();
    // Graphics thread. The shader, then the compositor that clears the target and draws the shader over it.
    void createTexturePreviewResources();
}
