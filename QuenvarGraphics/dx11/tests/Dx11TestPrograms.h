#pragma once

// Shader texts the Direct3D 11 tests compile, and the small conversions they need.

#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <testSupport/EngineText.h>

#include <string>

namespace qvTestSupport
{
    // Straight-line stages only: Wine's compiler runs no loops and refuses user functions (see the platform
    // notes). The vertex stage reads its texture at t3 as the pixel stage does, so both use that register.
    inline const char* const portableVertex = R"(
qvConstantBufferDecl(PassBuffer, 0)
{
    qvFloat4 offset;
};
qvTexture2dDecl(albedo, 3);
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
    output.position = qvFloat4(input.position, 1.0) + offset * qvLoad(albedo, int3(0, 0, 0)).x;
    output.uv = input.uv;
    return output;
}
)";

    inline const char* const portablePixel = R"(
qvTexture2dDecl(albedo, 3);
qvSamplerDecl(linearSampler, 0);
struct PixelInput
{
    qvFloat4 position : SV_POSITION;
    qvFloat2 uv : TEXCOORD0;
};
qvFloat4 main(PixelInput input) : SV_TARGET
{
    return qvSaturate(qvSample(albedo, linearSampler, input.uv) + qvFloat4(0.25, 0.5, 0.75, 1.0));
}
)";

    // Plain HLSL stages whose texture coordinate the test sizes: vertex writes it with writtenSize
    // components, the pixel stage reads readSize of them.
    inline std::string plainVertex(int writtenSize, const char* semantic = "TEXCOORD0")
    {
        const std::string type = "float" + std::to_string(writtenSize);
        return "struct VertexOutput { float4 position : SV_POSITION; " + type + " uv : " + semantic +
               "; };\n"
               "VertexOutput main(float3 position : POSITION)\n{\n    VertexOutput output;\n"
               "    output.position = float4(position, 1.0);\n    output.uv = (" +
               type + ")0.5;\n    return output;\n}\n";
    }

    inline std::string plainPixel(int readSize)
    {
        const std::string type = "float" + std::to_string(readSize);
        return "struct PixelInput { float4 position : SV_POSITION; " + type +
               " uv : TEXCOORD0; };\n"
               "float4 main(PixelInput input) : SV_TARGET\n{\n    return float4(input.uv.x, 0.5, 0.25, 1.0);\n}\n";
    }

    // The smallest stages that draw: the position as it comes, white wherever it lands.
    inline const char* const positionVertex =
        "float4 main(float3 position : POSITION) : SV_POSITION { return float4(position, 1.0); }\n";
    inline const char* const whitePixel = "float4 main() : SV_TARGET { return float4(1.0, 1.0, 1.0, 1.0); }\n";

    inline qvGraphics::ProgramSourcesHolder sourcesOf(const std::string& vertex, const std::string& pixel)
    {
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(qvMemory::StringView(vertex.data(), vertex.size()));
        sources.setPixelMemory(qvMemory::StringView(pixel.data(), pixel.size()));
        return sources;
    }
}
