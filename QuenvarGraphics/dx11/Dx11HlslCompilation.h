#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/StreamOutputDescriptor.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarMemory/String.h>

#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // How a compilation of a program's stages ended: on failure, the stage at fault and the compiler's
        // text or the reason the back-end refused.
        struct HlslCompilationResult
        {
            bool success = false;
            SHADER_TYPE stage = VERTEX_SHADER;
            qvMemory::String message;
        };

        // What a compilation takes from its program besides the sources.
        struct HlslProgramSettings
        {
            qvMemory::StringView name;
            PROGRAM_COMPILATION_PROFILE profile = PROFILE_UNKNOWN;
            // A geometry program streams its last stage's outputs into a buffer and rasterises nothing.
            bool streamOutput = false;
            bool crossCompilerDefines = false;
        };

        // Everything one compilation made, owned; empty (every pointer null, both lists empty) after a failure.
        struct QV_GRAPHICS_API CompiledStages
        {
            CompiledStages() = default;
            // Moved only: a copy's declaration entries would point into the original's strings.
            CompiledStages(CompiledStages&&) = default;
            CompiledStages& operator=(CompiledStages&&) = default;
            CompiledStages(const CompiledStages&) = delete;
            CompiledStages& operator=(const CompiledStages&) = delete;

            // Indexed by SHADER_TYPE, vertex to compute; null for a stage that was not compiled.
            ComPtr<ID3DBlob> bytecode[6];
            ComPtr<ID3D11VertexShader> vertexShader;
            ComPtr<ID3D11GeometryShader> geometryShader;
            ComPtr<ID3D11HullShader> hullShader;
            ComPtr<ID3D11DomainShader> domainShader;
            ComPtr<ID3D11PixelShader> pixelShader;
            ComPtr<ID3D11ComputeShader> computeShader;
            // Filled only for a geometry program. The entries' semantic names point into the descriptors'
            // strings: the two lists live and die together.
            std::vector<StreamOutputDescriptor> streamOutputDescriptors;
            std::vector<D3D11_SO_DECLARATION_ENTRY> streamOutputEntries;

            ID3DBlob* getBytecode(SHADER_TYPE stage) const { return bytecode[stage].Get(); }
        };

        // Compiles every stage that has text, vertex to compute, at shader model 5.0 with entry point "main",
        // then creates the shader objects on the renderer's device. The first failure ends it: the result
        // holds the stage and text, and nothing made so far survives.
        QV_GRAPHICS_API CompiledStages compileHlslStages(const ProgramSourcesHolder& sources,
                                                         const HlslProgramSettings& settings,
                                                         HlslCompilationResult& result);

        // The defines one stage is compiled with: "QV_HLSL", the dialect's keywords when asked for, the
        // stage's own defines, then the terminating entry. The texts are the arguments' own.
        class QV_GRAPHICS_API HlslDefineList
        {
        public:
            // Room for the largest define list of the sources, taken once for every stage.
            HlslDefineList(unsigned int largestStageDefineCount, bool crossCompilerDefines);

            const D3D_SHADER_MACRO* fill(const ProgramSourcesHolder::MacroList& stageDefines);
            size_t getCapacity() const { return _entries.capacity(); }

        private:
            std::vector<D3D_SHADER_MACRO> _entries;
            bool _crossCompilerDefines;
        };
    }
}
