/*
 * Builds the HLSL texts of the Direct3D 11 built-in programs and gathers them in one constant
 * table. The preprocessor joins each text from shared string-literal pieces, so a vertex stage and
 * its pixel stage get the same PixelInput struct. Changing a shared piece therefore changes each
 * program that uses it.
 */
#include <QuenvarGraphics/dx11/portable/Dx11BuiltInTexts.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInHlsl.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Reads no vertex input and puts each vertex at the same point, so a triangle has no
            // area and covers no pixel.
            constexpr const char* emptyVertex = QV_BUILT_IN_PRELUDE
                "float4 main() : SV_POSITION\n"
                "{\n"
                "    return float4(0.0, 0.0, 0.0, 0.0);\n"
                "}\n";
            constexpr const char* emptyPixel = QV_BUILT_IN_PRELUDE
                "float4 main() : SV_TARGET\n"
                "{\n"
                "    return float4(0.0, 0.0, 0.0, 0.0);\n"
                "}\n";

            // The argument stops before the opening brace, which the macro adds; without a
            // register, the compiler picks the buffer's slot.
            constexpr const char* positionVertex = QV_POSITION_VERTEX("cbuffer PassBuffer\n");
            constexpr const char* positionPixel = QV_POSITION_PIXEL;

            constexpr const char* normalVertex = QV_BUILT_IN_PRELUDE QV_LIT_PASS_BUFFER
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float3 normal : NORMAL;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_LIT_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    output.normal = normalize(mul(input.world, input.normal));\n"
                "    output.ambient = ambient;\n"
                "    output.lightDir = lightDir;\n"
                "    output.diffuseLight = diffuseLight;\n"
                "    return output;\n"
                "}\n";
            // A surface facing away from the light gets intensity 0 and keeps the ambient term
            // alone; ambient 0.2 with diffuse 0.5 at intensity 1 gives 0.7.
            constexpr const char* normalPixel = QV_BUILT_IN_PRELUDE QV_LIT_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                QV_LIGHT_INTENSITY
                "    return saturate(input.ambient + input.diffuseLight * lightIntensity);\n"
                "}\n";

            // This buffer is the lit one cut short: view at byte 0, proj at 64 and ambient at 128
            // in both.
            constexpr const char* uvVertex = QV_BUILT_IN_PRELUDE
                "cbuffer PassBuffer\n"
                "{\n"
                "    matrix view;\n"
                "    matrix proj;\n"
                "    float4 ambient;\n"
                "};\n"
                "struct VertexInput\n"
                "{\n"
                "    float4 position : POSITION;\n"
                "    float2 uvs : TEXCOORD;\n"
                "    matrix world : WORLD_MATRIX;\n"
                "};\n"
                QV_UV_PIXEL_INPUT
                QV_VERTEX_MAIN_START
                "    output.uvs = input.uvs;\n"
                "    output.ambient = ambient;\n"
                "    return output;\n"
                "}\n";
            constexpr const char* uvPixel = QV_BUILT_IN_PRELUDE QV_TEXTURE_INPUTS QV_UV_PIXEL_INPUT
                "float4 main(PixelInput input) : SV_TARGET\n"
                "{\n"
                "    float4 color = inputTex.Sample(inputSampler, input.uvs);\n"
                "    return saturate(color * input.ambient);\n"
                "}\n";

            constexpr const char* uvNormalVertex = QV_UV_NORMAL_VERTEX;
            constexpr const char* uvNormalPixel = QV_UV_NORMAL_PIXEL;
        }

        // Rows must keep the order of DX11_BUILT_IN_PROGRAM: DX11_BUILT_IN_UV is 3, the fourth
        // row. An extra row fails to compile, but a missing one would leave a last entry of null
        // pointers.
        const HlslBuiltInProgram dx11BuiltInPrograms[DX11_BUILT_IN_PROGRAM_COUNT] = {
            {"QUENVAR_EMPTY_PROGRAM", emptyVertex, emptyPixel, nullptr, nullptr, true},
            {"QUENVAR_POSITION_PROGRAM", positionVertex, positionPixel, nullptr, nullptr, true},
            {"QUENVAR_NORMAL_PROGRAM", normalVertex, normalPixel, nullptr, nullptr, true},
            {"QUENVAR_UV_PROGRAM", uvVertex, uvPixel, nullptr, nullptr, true},
            {"QUENVAR_UV_NORMAL_PROGRAM", uvNormalVertex, uvNormalPixel, nullptr, nullptr, true},
        };
    }
}
