#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>

namespace qvGraphics
{
    namespace dx11
    {
        // One name of the engine's portable shader dialect and the HLSL it stands for.
        struct HlslKeywordMacro
        {
            const char* keyword;
            const char* hlsl;
        };

        constexpr size_t HLSL_KEYWORD_MACRO_COUNT = 30;

        // The dialect's type and intrinsic names as compiler macros, in the order they are defined.
        QV_GRAPHICS_API extern const HlslKeywordMacro hlslKeywordMacros[HLSL_KEYWORD_MACRO_COUNT];

        // The dialect's declaration and sampling macros, placed in front of every stage text compiled with
        // the cross-compiler defines: sixteen #define lines in three groups, 1025 characters.
        QV_GRAPHICS_API extern const char hlslCrossCompilerPrelude[];
        QV_GRAPHICS_API size_t hlslCrossCompilerPreludeLength();
    }
}
