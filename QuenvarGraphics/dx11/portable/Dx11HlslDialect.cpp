/*
 * Prepares what an HLSL compiler is given for a shader: its text, its macros and, for pipeline
 * stages, where to find both. Shader code written in the portable dialect needs hlslStageText and
 * the define list built with crossCompilerDefines on, because the declaration and sampling macros
 * come with the text while the type and intrinsic names come as defines. The functions keep no
 * state and read only constant tables and their arguments.
 */
#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>

namespace qvGraphics
{
    namespace dx11
    {
        // qvTexture2dShadow gives the same type as qvTexture2d because HLSL expresses the
        // comparison in the sampler and the sampling call, not in the texture type. Adding an
        // entry means raising HLSL_KEYWORD_MACRO_COUNT too; a count above the number of entries
        // would leave null pointers at the end.
        const HlslKeywordMacro hlslKeywordMacros[HLSL_KEYWORD_MACRO_COUNT] = {
            {"qvBool2", "bool2"},
            {"qvBool3", "bool3"},
            {"qvBool4", "bool4"},
            {"qvFloat2", "float2"},
            {"qvFloat3", "float3"},
            {"qvFloat4", "float4"},
            {"qvInt2", "int2"},
            {"qvInt3", "int3"},
            {"qvInt4", "int4"},
            {"qvUint2", "uint2"},
            {"qvUint3", "uint3"},
            {"qvUint4", "uint4"},
            {"qvFloat2x2", "float2x2"},
            {"qvFloat3x3", "float3x3"},
            {"qvFloat4x4", "float4x4"},
            {"qvFloat2x4", "float2x4"},
            {"qvTexture2d", "Texture2D"},
            {"qvTexture2dArray", "Texture2DArray"},
            {"qvTexture2dShadow", "Texture2D"},
            {"qvTexture3d", "Texture3D"},
            {"qvTextureCube", "TextureCube"},
            {"qvSampler", "SamplerState"},
            {"qvSamplerComparison", "SamplerComparisonState"},
            {"qvMul", "mul"},
            {"qvAtan2", "atan2"},
            {"qvFrac", "frac"},
            {"qvSaturate", "saturate"},
            {"qvDdx", "ddx"},
            {"qvDdy", "ddy"},
            {"qvLerp", "lerp"},
        };

        const char hlslCrossCompilerPrelude[] =
            "\n\t"
            "#define qvConstantBufferDecl(name, slot) cbuffer name : register(b##slot)\n\t"
            "#define qvTexture2dDecl(name, slot) Texture2D name : register(t##slot)\n\t"
            "#define qvTexture2dArrayDecl(name, slot) Texture2DArray name : register(t##slot)\n\t"
            "#define qvTexture2dShadowDecl(name, slot) Texture2D name : register(t##slot)\n\t"
            "#define qvTexture3dDecl(name, slot) Texture3D name : register(t##slot)\n\t"
            "#define qvTextureCubeDecl(name, slot) TextureCube name : register(t##slot)\n\t"
            "#define qvSamplerDecl(name, slot) SamplerState name : register(s##slot)\n\t"
            "#define qvSamplerComparisonDecl(name, slot) SamplerComparisonState name : register(s##slot)\n\n\t"
            "#define qvSample(t, s, u) t.Sample(s, u)\n\t"
            "#define qvSampleBias(t, s, u, b) t.SampleBias(s, u, b)\n\t"
            "#define qvSampleLevel(t, s, u, l) t.SampleLevel(s, u, l)\n\t"
            "#define qvSampleCompare(t, s, u, v) t.SampleCmp(s, u, v)\n\t"
            "#define qvSampleCompareLevelZero(t, s, u, v) t.SampleCmpLevelZero(s, u, v)\n\t"
            "#define qvLoad(t, u) t.Load(u)\n\t"
            "#define qvLoadOffset(t, u, o) t.Load(u, o)\n\n\t"
            "#define qvLessThan(a, b) (a < b)\n\t";

        // sizeof works here because the array's bound is known; the header declares it without
        // one. The closing null is not counted.
        size_t hlslCrossCompilerPreludeLength() { return sizeof(hlslCrossCompilerPrelude) - 1; }

        qvMemory::String hlslStageText(const qvMemory::StringView& source, bool crossCompilerDefines)
        {
            if (!crossCompilerDefines)
                return qvMemory::String(source.getData(), source.getSize());
            // The prelude goes first because a macro must be defined before the source uses it.
            return qvMemory::StringView(hlslCrossCompilerPrelude, hlslCrossCompilerPreludeLength()) + source;
        }

        namespace
        {
            // Stores pointers rather than copies of the texts, so the macro list must outlive the
            // vector.
            void appendDefines(std::vector<HlslDefine>& defines, const ProgramSourcesHolder::MacroList& own)
            {
                for (const MacroEntry& define : own)
                    defines.push_back({define._name.getData() != nullptr ? define._name.getData() : "",
                                       define._value.getData() != nullptr ? define._value.getData() : ""});
            }

            void appendKeywords(std::vector<HlslDefine>& defines)
            {
                for (const HlslKeywordMacro& macro : hlslKeywordMacros)
                    defines.push_back({macro.keyword, macro.hlsl});
            }
        }

        std::vector<HlslDefine> hlslStageDefines(const ProgramSourcesHolder::MacroList& stageDefines, bool crossCompilerDefines)
        {
            std::vector<HlslDefine> defines;
            // With the keywords and 3 stage defines this reserves 1 + 30 + 3 = 34 entries.
            defines.reserve(1 + (crossCompilerDefines ? HLSL_KEYWORD_MACRO_COUNT : 0) + stageDefines.getSize());
            defines.push_back({"QV_HLSL", ""});
            if (crossCompilerDefines)
                appendKeywords(defines);
            // The stage's own defines follow the keywords, whereas a library's precede them; the
            // order decides which entry of a repeated name comes last.
            appendDefines(defines, stageDefines);
            return defines;
        }

        std::vector<HlslDefine> hlslLibraryDefines(const ProgramSourcesHolder::MacroList& libraryDefines, bool crossCompilerDefines)
        {
            std::vector<HlslDefine> defines;
            defines.reserve(libraryDefines.getSize() + (crossCompilerDefines ? HLSL_KEYWORD_MACRO_COUNT : 0));
            appendDefines(defines, libraryDefines);
            if (crossCompilerDefines)
                appendKeywords(defines);
            return defines;
        }

        // The member pointers let one loop serve all the stages, as in (holder.*stage.source)().
        // Both accessors of a row must belong to the same stage, or a text would be compiled with
        // another stage's macros.
        const HlslPipelineStage hlslPipelineStages[HLSL_PIPELINE_STAGE_COUNT] = {
            {VERTEX_SHADER, &ProgramSourcesHolder::getVertexMemory, &ProgramSourcesHolder::getDefineMacrosVertex, "_VS", "vs"},
            {HULL_SHADER, &ProgramSourcesHolder::getHullMemory, &ProgramSourcesHolder::getDefineMacrosHull, "_HS", "hs"},
            {DOMAIN_SHADER, &ProgramSourcesHolder::getDomainMemory, &ProgramSourcesHolder::getDefineMacrosDomain, "_DS", "ds"},
            {GEOMETRY_SHADER, &ProgramSourcesHolder::getGeometryMemory, &ProgramSourcesHolder::getDefineMacrosGeometry, "_GS", "gs"},
            {PIXEL_SHADER, &ProgramSourcesHolder::getPixelMemory, &ProgramSourcesHolder::getDefineMacrosPixel, "_PS", "ps"},
            {COMPUTE_SHADER, &ProgramSourcesHolder::getComputeMemory, &ProgramSourcesHolder::getDefineMacrosCompute, "_CS", "cs"},
        };
    }
}
