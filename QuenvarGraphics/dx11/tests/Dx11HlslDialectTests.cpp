/*
 * Checks the macro dialect that lets one shader text be compiled as HLSL, calling D3DCompile
 * directly. The local compile helper puts the prelude in front of a stage and passes the keyword
 * macros as defines; its bytecode is then used to create shaders and an input layout on the
 * device. One test pins the exact shape of the prelude and parts of the keyword table, and the
 * last shows that the same pixel text fails when both are left out.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>

#include <d3dcompiler.h>

#include <string>
#include <vector>

using namespace qvGraphics::dx11;

namespace
{
    using Dx11HlslDialectTest = qvTestSupport::Dx11Test;

    // A straight-line program in the portable dialect: Wine's compiler runs no loops (see the platform notes).
    const char* const vertexStage = R"(
        qvConstantBufferDecl(PassBuffer, 0)
        {
            qvFloat4x4 transform;
        };
        struct VertexInput
        {
            qvFloat3 position : POSITION;
            qvFloat2 uv : TEXCOORD0;
        };
        struct VertexOutput
        {
            qvFloat4 position : SV_POSITION;
            qvFloat2 uv : TEXCOORD0;
        };
        VertexOutput main(VertexInput input)
        {
            VertexOutput output;
            output.position = qvMul(transform, qvFloat4(input.position, 1.0));
            output.uv = input.uv;
            return output;
        }
    )";

    // The numbers in the declarations are register slots: the texture goes to t3 and the sampler
    // to s0.
    const char* const pixelStage = R"(
        qvTexture2dDecl(albedo, 3);
        qvSamplerDecl(linearSampler, 0);
        struct PixelInput
        {
            qvFloat4 position : SV_POSITION;
            qvFloat2 uv : TEXCOORD0;
        };
        qvFloat4 main(PixelInput input) : SV_TARGET
        {
            return qvSaturate(qvSample(albedo, linearSampler, input.uv));
        }
    )";

    // Returns the bytecode, or null if compilation fails. errors is replaced only when the
    // compiler produced messages, so after a silent success it still holds whatever was there
    // before.
    ComPtr<ID3DBlob> compile(const char* stage, const char* target, std::string& errors)
    {
        std::vector<D3D_SHADER_MACRO> defines = {{"QV_HLSL", ""}};
        for (const HlslKeywordMacro& macro : hlslKeywordMacros)
            defines.push_back({macro.keyword, macro.hlsl});
        // The null pair ends the array for D3DCompile, so it has to be added after the last
        // keyword macro.
        defines.push_back({nullptr, nullptr});
        // The prelude consists of #define lines, which have to precede their first use. Line
        // numbers in compiler messages therefore count the prelude too.
        const std::string text = std::string(hlslCrossCompilerPrelude) + stage;
        ComPtr<ID3DBlob> code;
        ComPtr<ID3DBlob> messages;
        const HRESULT result = D3DCompile(text.data(), text.size(), "dialect", defines.data(), nullptr, "main", target, 0x2808, 0,
                                          code.GetAddressOf(), messages.GetAddressOf());
        // Not NUL-terminated: read by size.
        if (messages)
            errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        return SUCCEEDED(result) ? code : nullptr;
    }

    TEST_F(Dx11HlslDialectTest, PreludeIsSixteenDefinesInThreeGroupsOf1025Characters)
    {
        const std::string prelude(hlslCrossCompilerPrelude);
        // The length is checked on the text itself and on the length function, so the two cannot
        // drift apart unnoticed when a macro is edited.
        EXPECT_EQ(prelude.size(), 1025u);
        EXPECT_EQ(hlslCrossCompilerPreludeLength(), 1025u);
        EXPECT_EQ(prelude.substr(0, 10), "\n\t#define ");
        size_t defines = 0;
        // Restarting one character after each hit steps past the match just counted; starting at
        // the hit itself would find it again forever.
        for (size_t at = prelude.find("#define "); at != std::string::npos; at = prelude.find("#define ", at + 1))
            ++defines;
        EXPECT_EQ(defines, 16u);
        // This and the next check span the blank lines between the groups: the first from the
        // declarations to the sampling macros, the second from the loads to the comparisons.
        EXPECT_NE(prelude.find("SamplerComparisonState name : register(s##slot)\n\n\t#define qvSample(t, s, u)"), std::string::npos);
        EXPECT_NE(prelude.find("t.Load(u, o)\n\n\t#define qvLessThan(a, b) (a < b)\n\t"), std::string::npos);
        EXPECT_EQ(std::string(hlslKeywordMacros[0].keyword), "qvBool2");
        EXPECT_EQ(std::string(hlslKeywordMacros[29].hlsl), "lerp");
    }

    TEST_F(Dx11HlslDialectTest, PortableProgramCompilesAndCreatesItsStagesOnTheDevice)
    {
        std::string errors;
        ComPtr<ID3DBlob> vertex = compile(vertexStage, "vs_5_0", errors);
        // Stops the test here, because the blob is dereferenced below; the compiler's text is
        // printed as the reason.
        ASSERT_NE(vertex, nullptr) << errors;
        ComPtr<ID3DBlob> pixel = compile(pixelStage, "ps_5_0", errors);
        ASSERT_NE(pixel, nullptr) << errors;

        ComPtr<ID3D11VertexShader> vertexShader;
        // The device validates bytecode when it creates a shader, so this covers more than a
        // successful compilation does.
        EXPECT_TRUE(SUCCEEDED(device->CreateVertexShader(vertex->GetBufferPointer(), vertex->GetBufferSize(), nullptr,
                                                         vertexShader.GetAddressOf())));
        ComPtr<ID3D11PixelShader> pixelShader;
        EXPECT_TRUE(SUCCEEDED(device->CreatePixelShader(pixel->GetBufferPointer(), pixel->GetBufferSize(), nullptr,
                                                        pixelShader.GetAddressOf())));
        // The layout the dialect's input declares is accepted by the vertex bytecode.
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        ComPtr<ID3D11InputLayout> inputLayout;
        // Creation succeeds only if the elements supply what the vertex signature reads, so the
        // dialect's types must have become a three-float POSITION and a two-float TEXCOORD.
        EXPECT_TRUE(SUCCEEDED(device->CreateInputLayout(layout, 2, vertex->GetBufferPointer(), vertex->GetBufferSize(),
                                                        inputLayout.GetAddressOf())));
    }

    TEST_F(Dx11HlslDialectTest, WithoutTheDialectDefinesItsNamesAreUnknown)
    {
        // The back-end macro alone, followed by the terminator. The stage text is also passed
        // without the prelude, so names such as qvTexture2dDecl and qvFloat4 stay undefined.
        std::vector<D3D_SHADER_MACRO> defines = {{"QV_HLSL", ""}, {nullptr, nullptr}};
        ComPtr<ID3DBlob> code;
        ComPtr<ID3DBlob> messages;
        const HRESULT result = D3DCompile(pixelStage, std::string(pixelStage).size(), "plain", defines.data(), nullptr, "main", "ps_5_0",
                                          0x2808, 0, code.GetAddressOf(), messages.GetAddressOf());
        EXPECT_TRUE(FAILED(result));
        // Has to hold before the buffer is read, as a null blob would be dereferenced on the next
        // line.
        ASSERT_NE(messages, nullptr);
        const std::string text(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        // The source name given to D3DCompile prefixes its messages, which shows that the error
        // was reported against this text.
        EXPECT_NE(text.find("plain:"), std::string::npos) << text;
    }
}
