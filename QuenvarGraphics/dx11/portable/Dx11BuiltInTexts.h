#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>

namespace qvGraphics
{
    namespace dx11
    {
        // The HLSL stage texts of one program a Direct3D back-end makes for itself; a null text is a stage the
        // program does not have. Compiled as a program of that name (so with "QV_HLSL" defined and without the
        // dialect), unless the back-end hands the texts to the compiler itself, without any define. The tables
        // are constant data (no initialiser runs), so that other files' initialisers may read them.
        struct HlslBuiltInProgram
        {
            const char* programName;
            const char* vertex;
            const char* pixel;
            const char* compute;
            // A raytracing library, which goes to the library compiler.
            const char* raytracing;
            bool compiledAsProgram;
        };

        constexpr size_t DX11_BUILT_IN_PROGRAM_COUNT = 5;

        // The Direct3D 11 back-end's built-in programs, empty to textured and lit.
        QV_GRAPHICS_API extern const HlslBuiltInProgram dx11BuiltInPrograms[DX11_BUILT_IN_PROGRAM_COUNT];

        enum DX11_BUILT_IN_PROGRAM
        {
            DX11_BUILT_IN_EMPTY,
            DX11_BUILT_IN_POSITION,
            DX11_BUILT_IN_NORMAL,
            DX11_BUILT_IN_UV,
            DX11_BUILT_IN_UV_NORMAL
        };
    }
}
