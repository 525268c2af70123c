#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12StateObjectBuilder.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    class Program;
    class Shader;

    namespace dx12
    {
        // A library of the pipeline: its DXIL blob and the local root signature of its program.
        struct Dx12RtLibrarySource
        {
            std::string programName;
            const void* bytecode = nullptr;
            size_t size = 0;
            ID3D12RootSignature* rootSignature = nullptr;
        };

        // A hit shader of the pipeline: its name and its program's library.
        struct Dx12RtHitShaderSource
        {
            std::string shaderName;
            Dx12RtLibrarySource program;
        };

        // Export names of the last build, by program name and by shader name; the description points into them.
        struct Dx12RtPipelineNames
        {
            std::unordered_map<std::string, std::wstring> closestHitExports;
            std::unordered_map<std::string, std::wstring> hitGroups;
        };

        // The closest-hit export of a hit library is renamed per program, and each hit group per shader, so that
        // many libraries defining "closestHit" live in one pipeline.
        QV_GRAPHICS_API std::wstring closestHitExportOf(const std::string& programName);
        QV_GRAPHICS_API std::wstring hitGroupExportOf(const std::string& shaderName);
        QV_GRAPHICS_API std::wstring wideFromUtf8(const std::string& text);

        // A program gives a library to a raytracing pipeline only once compiled as a raytracing library.
        QV_GRAPHICS_API bool isUsableRaytracingProgram(const Program* program);
        // A hit shader has a hit group when its program is such a library.
        QV_GRAPHICS_API bool hasHitGroup(const Shader* shader);

        // The pipeline's subobjects: the raygen/miss library exporting "raygen" and "miss" with its root
        // signature associated with both, one library per hit program, a hit group with its root signature
        // per hit shader, then the payload of 32 and attributes of 8 bytes and the recursion depth. Hit programs
        // and shaders are taken as given (the caller leaves out those that cannot be used); a program named
        // twice gives one library.
        QV_GRAPHICS_API void describeRaytracingPipeline(const Dx12RtLibrarySource& raygenMiss,
                                                        const std::vector<Dx12RtLibrarySource>& hitPrograms,
                                                        const std::vector<Dx12RtHitShaderSource>& hitShaders,
                                                        uint32_t maxTraceRecursionDepth, Dx12RtPipelineNames& names,
                                                        Dx12StateObjectBuilder& builder);
    }
}
