#pragma once

// Programs compiled on the real device, with the shader compiler's calls watched: texts simple enough for
// the platform's compiler (straight-line code, no loops or user functions).

#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12HlslCompilation.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>

#include <memory>
#include <string>
#include <vector>

namespace qvTestSupport
{
    namespace dx12Programs
    {
        // Writes COLOR0 from its position.
        extern const char* const passThroughVertex;
        // Adds b0's offset to its position.
        extern const char* const offsetVertex;
        // A vertex stage that writes no COLOR0.
        extern const char* const positionOnlyVertex;
        // Returns COLOR0.
        extern const char* const colourPixel;
        // Samples t0 with s0 and tints by b0.
        extern const char* const texturedPixel;
    }

    // One call the shader compiler received.
    struct CompilerCall
    {
        std::string target;
        std::string sourceName;
        // The macros up to the terminating entry, as name=value.
        std::vector<std::string> macros;
    };

    class Dx12ProgramTest : public Dx12FreshEngineTest
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // A program with the sources given, named after the test, not compiled yet.
        std::unique_ptr<qvGraphics::dx12::Dx12Program> makeProgram(const std::string& name = "TestProgram");
        qvGraphics::ProgramSourcesHolder sources(const char* vertex, const char* pixel);

        // A pipeline state of the program's root signature and bytecode: the device accepts it only where the
        // root signature covers every register the stages read.
        qvGraphics::dx12::ComPtr<ID3D12PipelineState> pipelineOf(const qvGraphics::dx12::Dx12Program& program);

        std::vector<CompilerCall> calls;
    };
}
