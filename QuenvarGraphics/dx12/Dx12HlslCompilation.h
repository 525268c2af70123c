#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarMemory/String.h>

#include <functional>
#include <string>

namespace qvGraphics
{
    namespace dx11
    {
        struct HlslCompilationResult;
    }

    namespace dx12
    {
        // What a compilation takes from its program besides the sources.
        struct Dx12HlslSettings
        {
            qvMemory::StringView name;
            PROGRAM_COMPILATION_PROFILE profile = PROFILE_UNKNOWN;
            bool crossCompilerDefines = false;
        };

        // The bytecode of every stage, by SHADER_TYPE vertex to raytracing; null for a stage without source.
        // The raytracing library is the compiler's result blob, whose interface reads as a blob's.
        struct Dx12CompiledStages
        {
            ComPtr<ID3DBlob> bytecodes[7];
        };

        // The compiler calls, replaceable by tests that watch or refuse them; empty functions are the
        // platform's own.
        struct Dx12HlslCompilerSeams
        {
            std::function<HRESULT(const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines,
                                  const char* target, ID3DBlob** bytecode, ID3DBlob** errors)>
                compile;
            std::function<HRESULT(REFCLSID classId, REFIID interfaceId, void** instance)> createDxcInstance;
        };

        QV_GRAPHICS_API Dx12HlslCompilerSeams& dx12HlslCompilerSeams();

        // The shader target of a stage prefix ("vs", "ps", ...) for a program's profile: "_5_0" for SM 5.0,
        // "_6_0" for SM 6.0, "_5_1" otherwise.
        QV_GRAPHICS_API std::string dx12ShaderTarget(const char* prefix, PROGRAM_COMPILATION_PROFILE profile);

        // Compiles every stage that has text, vertex to compute with the shader compiler and the raytracing
        // library with the library compiler. The first failure ends it: the result holds the stage and a
        // message that is never empty, and every slot comes back null. A "_5_1" target the compiler does not
        // implement is compiled again as "_5_0", which the device runs as well.
        QV_GRAPHICS_API Dx12CompiledStages compileDx12Stages(const ProgramSourcesHolder& sources,
                                                            const Dx12HlslSettings& settings,
                                                            dx11::HlslCompilationResult& result);

        // Null after logging, with the program's name, when the bytecode cannot be reflected.
        QV_GRAPHICS_API ComPtr<ID3D12ShaderReflection> reflectDx12Bytecode(ID3DBlob* bytecode,
                                                                          const qvMemory::StringView& programName);

        // Each present pipeline stage's inputs against the previous present stage's outputs, vertex to pixel.
        QV_GRAPHICS_API bool checkDx12StageSignatures(const Dx12CompiledStages& stages,
                                                     const qvMemory::StringView& programName,
                                                     dx11::HlslCompilationResult& result);
    }
}
