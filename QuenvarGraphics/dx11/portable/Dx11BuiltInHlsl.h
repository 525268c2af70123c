#pragma once

// The HLSL of the built-in shaders both Direct3D back-ends compile: pieces and whole texts as string
// literals, so that each back-end's texts differ only where the back-ends do.

// Every text starts by asking for row-major matrices: constant-buffer and instance matrices are
// stored row by row, and some compilers ignore the flag that asks for the same.
#define QV_BUILT_IN_PRELUDE "#pragma pack_matrix(row_major)\n"

// Each vertex stage's output is its pixel stage's input: one text for both.
#define QV_POSITION_PIXEL_INPUT \
    "struct PixelInput\n"       \
    "{\n"                       \
    "    float4 position : SV_POSITION;\n" \
    "};\n"
#define QV_LIT_PIXEL_INPUT \
    "struct PixelInput\n"  \
    "{\n"                  \
    "    float4 position : SV_POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "    float4 lightDir : LIGHTDIR;\n" \
    "    float4 diffuseLight : DIFFUSE;\n" \
    "};\n"
#define QV_UV_PIXEL_INPUT \
    "struct PixelInput\n" \
    "{\n"                 \
    "    float4 position : SV_POSITION;\n" \
    "    float2 uvs : TEXCOORD0;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "};\n"
#define QV_UV_LIT_PIXEL_INPUT \
    "struct PixelInput\n"     \
    "{\n"                     \
    "    float4 position : SV_POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float2 uvs : TEXCOORD0;\n" \
    "    float4 ambient : AMBIENT;\n" \
    "    float4 lightDir : LIGHTDIR;\n" \
    "    float4 diffuseLight : DIFFUSE;\n" \
    "};\n"
#define QV_LIT_PASS_BUFFER \
    "cbuffer PassBuffer\n"  \
    "{\n"                   \
    "    matrix view;\n"    \
    "    matrix proj;\n"    \
    "    float4 ambient;\n" \
    "    float4 lightDir;\n" \
    "    float4 diffuseLight;\n" \
    "};\n"
// The first lines of every vertex stage that draws geometry.
#define QV_VERTEX_MAIN_START \
    "PixelInput main(VertexInput input)\n" \
    "{\n" \
    "    PixelInput output;\n" \
    "    matrix mvp = mul(proj, mul(view, input.world));\n" \
    "    output.position = mul(mvp, input.position);\n"
#define QV_TEXTURE_INPUTS \
    "Texture2D inputTex;\n" \
    "SamplerState inputSampler;\n"
#define QV_LIGHT_INTENSITY "    float lightIntensity = saturate(dot(input.normal, -input.lightDir.xyz));\n"

// Flat grey; the pass buffer's first line is the back-end's (an explicit register or none).
#define QV_POSITION_VERTEX(passBufferHead) \
    QV_BUILT_IN_PRELUDE \
    passBufferHead \
    "{\n" \
    "    matrix view;\n" \
    "    matrix proj;\n" \
    "};\n" \
    "struct VertexInput\n" \
    "{\n" \
    "    float4 position : POSITION;\n" \
    "    matrix world : WORLD_MATRIX;\n" \
    "};\n" \
    QV_POSITION_PIXEL_INPUT \
    QV_VERTEX_MAIN_START \
    "    return output;\n" \
    "}\n"
#define QV_POSITION_PIXEL \
    QV_BUILT_IN_PRELUDE QV_POSITION_PIXEL_INPUT \
    "float4 main(PixelInput input) : SV_TARGET\n" \
    "{\n" \
    "    return float4(0.5, 0.5, 0.5, 1.0);\n" \
    "}\n"

// Textured and lit by one directional light.
#define QV_UV_NORMAL_VERTEX \
    QV_BUILT_IN_PRELUDE QV_LIT_PASS_BUFFER \
    "struct VertexInput\n" \
    "{\n" \
    "    float4 position : POSITION;\n" \
    "    float3 normal : NORMAL;\n" \
    "    float2 uvs : TEXCOORD;\n" \
    "    matrix world : WORLD_MATRIX;\n" \
    "};\n" \
    QV_UV_LIT_PIXEL_INPUT \
    QV_VERTEX_MAIN_START \
    "    output.normal = normalize(mul(input.world, input.normal));\n" \
    "    output.uvs = input.uvs;\n" \
    "    output.ambient = ambient;\n" \
    "    output.lightDir = lightDir;\n" \
    "    output.diffuseLight = diffuseLight;\n" \
    "    return output;\n" \
    "}\n"
#define QV_UV_NORMAL_PIXEL \
    QV_BUILT_IN_PRELUDE QV_TEXTURE_INPUTS QV_UV_LIT_PIXEL_INPUT \
    "float4 main(PixelInput input) : SV_TARGET\n" \
    "{\n" \
    QV_LIGHT_INTENSITY \
    "    float4 texColor = inputTex.Sample(inputSampler, input.uvs);\n" \
    "    return saturate((input.ambient + input.diffuseLight * lightIntensity) * texColor);\n" \
    "}\n"
