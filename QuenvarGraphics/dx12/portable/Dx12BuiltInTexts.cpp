/*
 * Holds the HLSL sources of the back-end's own programs as string constants and gathers them into
 * one table indexed by DX12_BUILT_IN_PROGRAM. The position and uv-normal texts are expanded from
 * macros shared with Direct3D 11, while the others are written out here. Nothing is compiled at
 * this point: a reader picks an entry by its enum value and finds a text, or null, for each shader
 * stage. Entry point names and registers are fixed inside the strings, so the code that builds a
 * pipeline or root signature for an entry has to match them.
 */
#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInHlsl.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The Direct3D 11 texts, but for the position program's pass buffer, given its register explicitly.
            constexpr const char* positionVertex = QV_POSITION_VERTEX("cbuffer PassBuffer : register(b0)\n");
            // The macro is used as it stands, so editing it in the Direct3D 11 header changes this
            // program too.
            constexpr const char* positionPixel = QV_POSITION_PIXEL;
            constexpr const char* uvNormalVertex = QV_UV_NORMAL_VERTEX;
            constexpr const char* uvNormalPixel = QV_UV_NORMAL_PIXEL;

            // A depth of -100 with w at 1 lies outside the clip range of 0 to w, and the vertices
            // all land on one point, so a draw with this shader covers no pixel. It reads no input
            // and needs no vertex layout.
            constexpr const char* defaultVertex = "float4 main () : SV_POSITION\n{\n    return float4(0.0, 0.0, -100.0, 1.0);\n}\n";
            constexpr const char* defaultPixel = "float4 main () : SV_TARGET\n{\n    return float4(0.0, 0.0, 0.0, 1.0);\n}\n";
            constexpr const char* defaultCompute = "[numthreads(8, 8, 8)]\nvoid main ()\n{\n}\n";

            // The payload is one float4, 16 bytes, which the pipeline's maximum payload size has
            // to allow. RayPayload is declared again in hitLibrary, and both must keep the same
            // layout, since a ray's payload may be written by either miss or closestHit.
            constexpr const char* raygenMissLibrary = "struct RayPayload\n{\n    float4 color;\n};\n"
                                                  "[shader(\"raygeneration\")]\nvoid raygen ()\n{\n}\n"
                                                  "[shader(\"miss\")]\nvoid miss (inout RayPayload payload)\n{\n"
                                                  "    payload.color = float4(0, 1, 0, 1);\n}\n";
            // Red marks a hit where the miss shader writes green. attr is not read, but a
            // closest-hit shader has to declare the attributes after the payload.
            constexpr const char* hitLibrary = "struct RayPayload\n{\n    float4 color;\n};\n"
                                           "[shader(\"closesthit\")]\nvoid closestHit (inout RayPayload payload, in "
                                           "BuiltInTriangleIntersectionAttributes attr)\n{\n"
                                           "    payload.color = float4(1, 0, 0, 1);\n}\n";

            constexpr const char* mipVertex = "struct VertexInput\n"
                                          "{\n"
                                          "    float4 position : POSITION;\n"
                                          "    float2 uvs : TEXCOORD;\n"
                                          "};\n"
                                          "struct PixelInput\n"
                                          "{\n"
                                          "    float4 position : SV_POSITION;\n"
                                          "    float2 uvs : TEXCOORD;\n"
                                          "};\n"
                                          "PixelInput main (VertexInput input)\n"
                                          "{\n"
                                          "    PixelInput output;\n"
                                          "    output.position = input.position;\n"
                                          "    output.uvs = input.uvs;\n"
                                          "    return output;\n"
                                          "}\n";

            // The colour is returned directly: a structure returned under the function's own SV_TARGET
            // semantic is not accepted by every HLSL compiler.
            constexpr const char* mipPixel = "struct PixelInput\n"
                                         "{\n"
                                         "    float4 position : SV_POSITION;\n"
                                         "    float2 uvs : TEXCOORD;\n"
                                         "};\n"
                                         "Texture2D referenceMip : register(t0);\n"
                                         "SamplerState mipSampler : register(s0);\n"
                                         "float4 main (PixelInput input) : SV_TARGET\n"
                                         "{\n"
                                         "    return referenceMip.Sample(mipSampler, input.uvs);\n"
                                         "}\n";

            // One triangle over the whole target, and the constant as its colour.
            constexpr const char* probeVertex = "float4 main(uint id : SV_VertexID) : SV_Position {\n"
                                      "    float4 position = float4(-1.0, -1.0, 0.0, 1.0);\n"
                                      "    if (id == 1) { position.x = 3.0; }\n"
                                      "    if (id == 2) { position.y = 3.0; }\n"
                                      "    return position;\n"
                                      "}\n";
            // The 16 bytes at b0 reach the target unchanged, so the drawn colour shows what the
            // constant buffer delivered. Vertex ids 0, 1 and 2 of probeVertex give (-1, -1), (3,
            // -1) and (-1, 3), a counter-clockwise triangle that default back-face culling would
            // drop.
            constexpr const char* probePixel = "cbuffer Probe : register(b0) { float4 value; };\n"
                                     "float4 main() : SV_Target { return value; }\n";
        }

        // Entries are found by position, so their order must follow the enum:
        // DX12_BUILT_IN_MIP_GENERATION is 4, and the fifth row holds the mip texts. The texts
        // stand in the order vertex, pixel, compute, library, with null for a stage the program
        // lacks.
        const HlslBuiltInProgram dx12BuiltInPrograms[DX12_BUILT_IN_PROGRAM_COUNT] = {
            {"QUENVAR_POSITION_PROGRAM", positionVertex, positionPixel, nullptr, nullptr, true},
            {"QUENVAR_UV_NORMAL_PROGRAM", uvNormalVertex, uvNormalPixel, nullptr, nullptr, true},
            {"DX12_QUENVAR_DEFAULT_PROGRAM", defaultVertex, defaultPixel, nullptr, nullptr, true},
            {"DX12_QUENVAR_COMPUTE_PROGRAM", nullptr, nullptr, defaultCompute, nullptr, true},
            {"DX12_MIP_GENERATION_GRAPHICS", mipVertex, mipPixel, nullptr, nullptr, true},
            {"ConstantBufferProbe", probeVertex, probePixel, nullptr, nullptr, false},
            {"DX12_QUENVAR_RAYGEN_MISS_PROGRAM", nullptr, nullptr, nullptr, raygenMissLibrary, true},
            {"QUENVAR_HIT_PROGRAM", nullptr, nullptr, nullptr, hitLibrary, true},
        };
    }
}
