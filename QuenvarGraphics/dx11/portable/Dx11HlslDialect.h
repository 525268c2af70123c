#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <cstddef>
#include <vector>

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

        // The text a stage is compiled from: with the cross-compiler defines, the prelude then the source, so
        // that compiler line numbers count the prelude too; otherwise the source.
        QV_GRAPHICS_API qvMemory::String hlslStageText(const qvMemory::StringView& source, bool crossCompilerDefines);

        // One define a stage is compiled with; the texts belong to the dialect's tables or to the stage's list.
        struct HlslDefine
        {
            const char* name;
            const char* value;
        };

        // The defines one stage is compiled with, in their order: "QV_HLSL", the dialect's keywords when asked
        // for, then the stage's own defines. A define's missing text is the empty one.
        QV_GRAPHICS_API std::vector<HlslDefine> hlslStageDefines(const ProgramSourcesHolder::MacroList& stageDefines,
                                                                 bool crossCompilerDefines);

        // The defines a raytracing library is compiled with, in their order: its own, then the dialect's
        // keywords when asked for. No "QV_HLSL": a library tells the dialect apart by that.
        QV_GRAPHICS_API std::vector<HlslDefine> hlslLibraryDefines(const ProgramSourcesHolder::MacroList& libraryDefines,
                                                                   bool crossCompilerDefines);

        // One pipeline stage as the shader compiler takes it: where its text and defines are, the tag its
        // source name ends with and the prefix of its target ("vs" for "vs_5_0").
        struct HlslPipelineStage
        {
            SHADER_TYPE type;
            qvMemory::StringView (ProgramSourcesHolder::*source)() const;
            const ProgramSourcesHolder::MacroList& (ProgramSourcesHolder::*defines)() const;
            const char* sourceNameSuffix;
            const char* targetPrefix;
        };

        constexpr size_t HLSL_PIPELINE_STAGE_COUNT = 6;

        // Vertex to compute, in the order they are compiled.
        QV_GRAPHICS_API extern const HlslPipelineStage hlslPipelineStages[HLSL_PIPELINE_STAGE_COUNT];
    }
}
