/*
 * Provides the HLSL sources shared by the Dx12Program tests and the fixture steps around them.
 * SetUp puts a hook in the process-wide compiler seams that records each call before passing it to
 * compileHlsl; tests then build programs and holders with the helpers, and pipelineOf lets the
 * device judge the result. TearDown has to take the hook out and drop the root signature manager,
 * because both outlive a single test.
 */
#include "Dx12ProgramTestSupport.h"

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace qvTestSupport
{
    namespace dx12Programs
    {
        // Reads no registers and writes COLOR0, so together with colourPixel it gives a program
        // whose root signature has no parameters.
        const char* const passThroughVertex =
            "struct VsIn { float4 position : POSITION; };\n"
            "struct VsOut { float4 position : SV_Position; float4 colour : COLOR0; };\n"
            "VsOut main(VsIn input) { VsOut output; output.position = input.position; output.colour = input.position; "
            "return output; }\n";
        // Uses b0, as texturedPixel does, so the pair makes both stages read the same
        // constant-buffer register.
        const char* const offsetVertex =
            "cbuffer Frame : register(b0) { float4 offset; };\n"
            "struct VsIn { float4 position : POSITION; };\n"
            "struct VsOut { float4 position : SV_Position; float4 colour : COLOR0; };\n"
            "VsOut main(VsIn input) { VsOut output; output.position = input.position + offset; output.colour = offset; "
            "return output; }\n";
        // Leaves out COLOR0, so pairing it with a pixel source that reads it gives a signature
        // mismatch.
        const char* const positionOnlyVertex =
            "struct VsIn { float4 position : POSITION; };\n"
            "struct VsOut { float4 position : SV_Position; };\n"
            "VsOut main(VsIn input) { VsOut output; output.position = input.position; return output; }\n";
        const char* const colourPixel =
            "struct PsIn { float4 position : SV_Position; float4 colour : COLOR0; };\n"
            "float4 main(PsIn input) : SV_Target { return input.colour; }\n";
        const char* const texturedPixel =
            "Texture2D tex : register(t0);\n"
            "SamplerState smp : register(s0);\n"
            "cbuffer Pass : register(b0) { float4 tint; };\n"
            "struct PsIn { float4 position : SV_Position; float4 colour : COLOR0; };\n"
            "float4 main(PsIn input) : SV_Target { return tex.Sample(smp, input.colour.xy) * tint; }\n";
    }

    void Dx12ProgramTest::SetUp()
    {
        Dx12FreshEngineTest::SetUp();
        // Every call goes on to the platform's compiler, and is written down first.
        dx12HlslCompilerSeams().compile = [this](const char* text, size_t size, const char* sourceName, const D3D_SHADER_MACRO* defines,
                                                 const char* target, ID3DBlob** bytecode, ID3DBlob** errors) {
            CompilerCall call{target, sourceName, {}};
            // The list ends at an entry with a null name, and a null list counts as empty. Each
            // Definition must be non-null, as it is appended to a string; a macro without a value
            // is recorded as "NAME=".
            for (const D3D_SHADER_MACRO* macro = defines; macro != nullptr && macro->Name != nullptr; ++macro)
                call.macros.push_back(std::string(macro->Name) + "=" + macro->Definition);
            calls.push_back(call);
            // The hook receives neither entry point nor flags, so both are set here. Attempts that
            // the compiler refuses have been recorded by now, which is how fallbacks show up in
            // calls.
            return compileHlsl(text, size, sourceName, defines, "main", target, D3DCOMPILE_PACK_MATRIX_ROW_MAJOR | D3DCOMPILE_IEEE_STRICTNESS,
                               bytecode, errors);
        };
    }

    void Dx12ProgramTest::TearDown()
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed;
        // default seams take its place.
        dx12HlslCompilerSeams() = Dx12HlslCompilerSeams();
        // The next test chooses its own constant-buffer binding.
        Dx12RootSignatureManager::kill();
        Dx12FreshEngineTest::TearDown();
    }

    // Fixes profile 5.0 so that each stage takes a single compiler call; an unknown profile would
    // try the 5.1 targets first and add calls.
    std::unique_ptr<Dx12Program> Dx12ProgramTest::makeProgram(const std::string& name)
    {
        auto program = std::make_unique<Dx12Program>();
        program->setResourceName(name.c_str());
        program->setProfile(PROFILE_SM_5_0);
        return program;
    }

    // A null source leaves its stage out of the holder altogether, which is how a test asks for a
    // single stage.
    ProgramSourcesHolder Dx12ProgramTest::sources(const char* vertex, const char* pixel)
    {
        ProgramSourcesHolder holder;
        if (vertex != nullptr)
            holder.setVertexMemory(vertex);
        if (pixel != nullptr)
            holder.setPixelMemory(pixel);
        return holder;
    }

    // Needs a program that compiled with both a vertex and a pixel stage, since the blobs and the
    // record are used without a null check. The layout offers POSITION alone, so a vertex shader
    // with further inputs is refused. A refusal comes back as null for the test to check.
    ComPtr<ID3D12PipelineState> Dx12ProgramTest::pipelineOf(const Dx12Program& program)
    {
        static const D3D12_INPUT_ELEMENT_DESC position = {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0,
                                                          D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0};
        ID3DBlob* vertex = program.bytecodes[VERTEX_SHADER].Get();
        ID3DBlob* pixel = program.bytecodes[PIXEL_SHADER].Get();
        // The description points into the program's blobs and does not copy them, so the program
        // must stay unchanged until the pipeline has been created.
        D3D12_GRAPHICS_PIPELINE_STATE_DESC description =
            plainTrianglePipelineOf(program.rootSignature->rootSignature.Get(), {vertex->GetBufferPointer(), vertex->GetBufferSize()},
                                    {pixel->GetBufferPointer(), pixel->GetBufferSize()}, DXGI_FORMAT_R8G8B8A8_UNORM);
        description.InputLayout = {&position, 1};
        ComPtr<ID3D12PipelineState> pipeline;
        if (FAILED(device->CreateGraphicsPipelineState(&description, IID_PPV_ARGS(pipeline.GetAddressOf()))))
            return nullptr;
        return pipeline;
    }
}
