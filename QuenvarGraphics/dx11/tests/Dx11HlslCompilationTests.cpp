/*
 * Compiles small HLSL programs into Direct3D 11 stages and checks the bytecode, shader objects,
 * reflected bindings and error messages that come back. A test that compiles goes through the
 * fixture's compile, which returns the stages and leaves success, failing stage and message in the
 * shared result member, so result has to be read before the next compile. The stages then pass to
 * the reflection helpers, to the signature check, which may write into the same result, or to
 * drawWith, which renders with them. Other tests hand made-up values straight to the define list,
 * the bracket scan, the signature comparison and the mismatch report.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>
#include <QuenvarGraphics/dx11/Dx11ShaderReflection.h>
#include <QuenvarGraphics/winApi/HlslCompileGuard.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using namespace qvTestSupport;

namespace
{
    // Keeps the outcome of the latest compilation next to the device and context that drawWith
    // takes from the base fixture. The helpers return data instead of asserting, so each test
    // decides what counts as a failure.
    class Dx11HlslCompilationTest : public qvTestSupport::Dx11Test
    {
    protected:
        // Returns the stages by value while the outcome goes to result. The program name is fixed
        // to "Sky", which is why the tests expect messages to start with Sky_VS or Sky_PS and pass
        // "Sky" again to the reflection helpers. By default no particular profile is requested and
        // no stream output is made.
        CompiledStages compile(const ProgramSourcesHolder& sources, bool crossCompilerDefines,
                               PROGRAM_COMPILATION_PROFILE profile = PROFILE_UNKNOWN, bool streamOutput = false)
        {
            HlslProgramSettings settings;
            settings.name = "Sky";
            settings.profile = profile;
            settings.crossCompilerDefines = crossCompilerDefines;
            settings.streamOutput = streamOutput;
            return compileHlslStages(sources, settings, result);
        }

        // Draws one triangle covering the middle of a 16 x 16 target with the compiled stages, the texture
        // and sampler bound at t3 and s0, and reads the target back.
        std::vector<unsigned char> drawWith(const CompiledStages& stages)
        {
            // One mip level, one sample and four bytes a pixel, so the caller expects 16 * 16 * 4
            // = 1024 bytes from the read-back.
            D3D11_TEXTURE2D_DESC targetDescription = {
                16, 16, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
            ComPtr<ID3D11Texture2D> target;
            ComPtr<ID3D11RenderTargetView> targetView;
            device->CreateTexture2D(&targetDescription, nullptr, target.GetAddressOf());
            device->CreateRenderTargetView(target.Get(), nullptr, targetView.GetAddressOf());

            // A black 1 x 1 texture: the pixel stage adds its constant colour to it.
            const unsigned int black = 0xFF000000u;
            D3D11_TEXTURE2D_DESC textureDescription = {
                1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE,
                0, 0};
            // An immutable texture cannot be written after creation, so its texel has to be
            // supplied here. The row pitch is 4 bytes, the whole width of a 1 x 1 RGBA texture.
            D3D11_SUBRESOURCE_DATA texel = {&black, 4, 4};
            ComPtr<ID3D11Texture2D> texture;
            ComPtr<ID3D11ShaderResourceView> textureView;
            device->CreateTexture2D(&textureDescription, &texel, texture.GetAddressOf());
            device->CreateShaderResourceView(texture.Get(), nullptr, textureView.GetAddressOf());
            D3D11_SAMPLER_DESC samplerDescription = {D3D11_FILTER_MIN_MAG_MIP_POINT,
                                                     D3D11_TEXTURE_ADDRESS_CLAMP,
                                                     D3D11_TEXTURE_ADDRESS_CLAMP,
                                                     D3D11_TEXTURE_ADDRESS_CLAMP,
                                                     0,
                                                     1,
                                                     D3D11_COMPARISON_ALWAYS,
                                                     {0, 0, 0, 0},
                                                     0,
                                                     0};
            ComPtr<ID3D11SamplerState> sampler;
            device->CreateSamplerState(&samplerDescription, sampler.GetAddressOf());
            const float offset[4] = {0, 0, 0, 0};
            // Direct3D 11 takes constant buffer sizes in multiples of 16 bytes, and the four
            // floats of offset fill exactly one such block.
            D3D11_BUFFER_DESC constantDescription = {16, D3D11_USAGE_IMMUTABLE, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
            D3D11_SUBRESOURCE_DATA constantData = {offset, 0, 0};
            ComPtr<ID3D11Buffer> constants;
            device->CreateBuffer(&constantDescription, &constantData, constants.GetAddressOf());

            // Five floats a vertex: position x, y, z, then u, v. The order is bottom left, top,
            // bottom right, which is clockwise on screen and therefore front-facing under the
            // default raster state; swapping two vertices would get the triangle culled. In the 16
            // x 16 target it spans x and y from 4 to 12, so pixel (8, 8) is inside it and pixel
            // (0, 0) is outside.
            const float vertices[] = {-0.5f, -0.5f, 0.f,  0.f,   0.f, 0.f, 0.5f, 0.f,
                                      0.f,   0.f,   0.5f, -0.5f, 0.f, 0.f, 0.f};
            D3D11_BUFFER_DESC vertexDescription = {
                sizeof(vertices), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
            D3D11_SUBRESOURCE_DATA vertexData = {vertices, 0, 0};
            ComPtr<ID3D11Buffer> vertexBuffer;
            device->CreateBuffer(&vertexDescription, &vertexData, vertexBuffer.GetAddressOf());
            // TEXCOORD starts at byte 12, right after the three position floats of 4 bytes each.
            const D3D11_INPUT_ELEMENT_DESC elements[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
            };
            ComPtr<ID3D11InputLayout> layout;
            ID3DBlob* vertexCode = stages.getBytecode(VERTEX_SHADER);
            // Layout creation checks the elements against the input signature inside the vertex
            // bytecode. If they do not fit, an empty vector goes back and the caller's size
            // assertion fails, before anything is drawn.
            if (FAILED(device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(),
                                                 vertexCode->GetBufferSize(), layout.GetAddressOf())))
                return {};

            // Nothing of the engine's bound states (its raster state culls by its own winding) takes part.
            context->ClearState();
            // Clearing to zero makes uncovered pixels distinguishable from the triangle: the
            // caller checks that the corner's red byte is still 0.
            const float clear[4] = {0, 0, 0, 0};
            context->ClearRenderTargetView(targetView.Get(), clear);
            context->OMSetRenderTargets(1, targetView.GetAddressOf(), nullptr);
            // ClearState has also removed the viewport, and without one nothing would be
            // rasterised. This one covers the whole target with the full depth range.
            D3D11_VIEWPORT viewport = {0, 0, 16, 16, 0, 1};
            context->RSSetViewports(1, &viewport);
            context->IASetInputLayout(layout.Get());
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            // Bytes from one vertex to the next: 5 floats * 4 = 20. It has to change together with
            // the vertex array and the element offsets.
            const UINT stride = 20;
            const UINT start = 0;
            context->IASetVertexBuffers(0, 1, vertexBuffer.GetAddressOf(), &stride, &start);
            context->VSSetShader(stages.vertexShader.Get(), nullptr, 0);
            context->VSSetConstantBuffers(0, 1, constants.GetAddressOf());
            // The vertex stage has its own resource slots, separate from the pixel stage's. The
            // portable program reads t3 in both, so the view is bound twice.
            context->VSSetShaderResources(3, 1, textureView.GetAddressOf());
            context->PSSetShader(stages.pixelShader.Get(), nullptr, 0);
            context->PSSetShaderResources(3, 1, textureView.GetAddressOf());
            context->PSSetSamplers(0, 1, sampler.GetAddressOf());
            context->Draw(3, 0);
            // Unbinds the target before it is read back, and drops the context's references to the
            // resources whose local pointers end with this method.
            context->ClearState();
            return qvTestSupport::readBack(device, context, target.Get());
        }

        // Outcome of the latest compile. checkStageSignatures and reportStageSignatureMismatch
        // also receive it and overwrite it on a mismatch, and some tests preset a field to prove
        // that the call really changes it.
        HlslCompilationResult result;
    };

    TEST_F(Dx11HlslCompilationTest, PortableProgramCompilesOnlyItsStagesAndDraws)
    {
        // The portable sources use dialect names, so the cross-compiler defines have to be on; the
        // same pair is shown to fail without them further down.
        const CompiledStages stages = compile(sourcesOf(portableVertex, portablePixel), true);
        ASSERT_TRUE(result.success) << textOf(result.message);
        EXPECT_TRUE(result.message.empty());
        EXPECT_NE(stages.getBytecode(VERTEX_SHADER), nullptr);
        EXPECT_NE(stages.getBytecode(PIXEL_SHADER), nullptr);
        // Stages without a source must yield a null blob, not an empty one, because callers tell
        // absent stages by the pointer.
        for (SHADER_TYPE absent : {HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, COMPUTE_SHADER})
            EXPECT_EQ(stages.getBytecode(absent), nullptr) << absent;
        EXPECT_NE(stages.vertexShader, nullptr);
        EXPECT_NE(stages.pixelShader, nullptr);
        EXPECT_EQ(stages.hullShader, nullptr);
        EXPECT_EQ(stages.domainShader, nullptr);
        EXPECT_EQ(stages.geometryShader, nullptr);
        EXPECT_EQ(stages.computeShader, nullptr);
        EXPECT_TRUE(stages.streamOutputDescriptors.empty());

        // The targets were vs_5_0 and ps_5_0.
        ComPtr<ID3D11ShaderReflection> pixelReflection;
        ASSERT_TRUE(SUCCEEDED(reflectBytecode(stages.getBytecode(PIXEL_SHADER), pixelReflection.GetAddressOf())));
        D3D11_SHADER_DESC description = {};
        pixelReflection->GetDesc(&description);
        // Version: program type in the high word (0 pixel), then major and minor model in two nibbles.
        EXPECT_EQ(description.Version >> 16, 0u);
        // For ps_5_0 the low byte is 0x50: shifted right by four it gives major 5, and its low
        // nibble gives minor 0.
        EXPECT_EQ((description.Version >> 4) & 0xF, 5u);
        EXPECT_EQ(description.Version & 0xF, 0u);

        const std::vector<ProgramSemanticEntry> semantics = readInputSemantics(stages, false);
        // Asserted, not expected, because the next lines index both entries. Names come without
        // their number, which is kept apart as the semantic index.
        ASSERT_EQ(semantics.size(), 2u);
        EXPECT_EQ(textOf(semantics[0]._semanticName), "POSITION");
        EXPECT_EQ(semantics[0]._semanticIndex, 0u);
        EXPECT_EQ(textOf(semantics[1]._semanticName), "TEXCOORD");
        EXPECT_EQ(semantics[1]._semanticIndex, 0u);

        const ResourceBindingStages bindings = readResourceBindings(stages, "Sky");
        // The binding lists are keyed by register slot, and a slot used by several stages lists
        // them all in pipeline order: t3 appears once, with vertex before pixel.
        EXPECT_EQ(bindings.textureStages, (StageListsBySlot{{3, {VERTEX_SHADER, PIXEL_SHADER}}}));
        EXPECT_EQ(bindings.constantBufferStages, (StageListsBySlot{{0, {VERTEX_SHADER}}}));
        EXPECT_EQ(bindings.samplerStages, (StageListsBySlot{{0, {PIXEL_SHADER}}}));
        EXPECT_TRUE(checkStageSignatures(stages, "Sky", result));

        const std::vector<unsigned char> pixels = drawWith(stages);
        ASSERT_EQ(pixels.size(), 16u * 16 * 4);
        qvTestSupport::saveArtifact("Dx11CompiledProgramTriangle", pixels.data(), 16, 16);
        // Byte offset of pixel (8, 8): row 8 * 16 pixels + column 8 = 136, times 4 bytes = 544.
        const size_t centre = (8 * 16 + 8) * 4;
        // 64, 128 and 191 are a quarter, a half and three quarters of 255 (63.75, 127.5 and
        // 191.25) after rounding. The tolerance of 1 allows for a device that rounds the other
        // way.
        EXPECT_NEAR(pixels[centre + 0], 64, 1);
        EXPECT_NEAR(pixels[centre + 1], 128, 1);
        EXPECT_NEAR(pixels[centre + 2], 191, 1);
        // The top left pixel lies outside the triangle, so it still has the clear value. This
        // catches a draw that floods the whole target.
        EXPECT_EQ(pixels[0], 0);
    }

    // Pins the layout that the compiler is handed: the back-end macro at index 0, then the keyword
    // macros if the dialect is on, then the stage's own defines in the order they were added, then
    // a null entry.
    TEST_F(Dx11HlslCompilationTest, DefineListStartsWithTheBackEndMacroAndEndsAfterTheStageDefines)
    {
        ProgramSourcesHolder sources;
        sources.addDefineMacroPixel("FIRST", "1");
        sources.addDefineMacroPixel("SECOND", "");
        sources.addDefineMacroVertex("ONLY", "2");
        struct Case
        {
            // Says whether the keyword macros are in the list, while keywords is the number of
            // entries they take up, and so the shift of all that follows them.
            bool crossCompilerDefines;
            size_t keywords;
        };
        for (const Case& c : {Case{true, HLSL_KEYWORD_MACRO_COUNT}, Case{false, 0}})
        {
            SCOPED_TRACE(c.crossCompilerDefines);
            HlslDefineList list(sources.getDefineMacroMaxNumber(), c.crossCompilerDefines);
            // Room for the back-end macro, the keywords, the two defines of the pixel stage, which
            // has the most here, and the terminator. With the dialect off that is 1 + 0 + 2 + 1 =
            // 4.
            EXPECT_GE(list.getCapacity(), 1 + c.keywords + 2 + 1);
            const D3D_SHADER_MACRO* pixel = list.fill(sources.getDefineMacrosPixel());
            EXPECT_STREQ(pixel[0].Name, "QV_HLSL");
            EXPECT_STREQ(pixel[0].Definition, "");
            if (c.keywords != 0)
            {
                EXPECT_STREQ(pixel[1].Name, "qvBool2");
                // Keyword macro 29 of the table sits at index 30, since the back-end macro takes
                // index 0.
                EXPECT_STREQ(pixel[30].Name, "qvLerp");
                EXPECT_STREQ(pixel[30].Definition, "lerp");
            }
            EXPECT_STREQ(pixel[1 + c.keywords].Name, "FIRST");
            EXPECT_STREQ(pixel[1 + c.keywords].Definition, "1");
            EXPECT_STREQ(pixel[2 + c.keywords].Name, "SECOND");
            EXPECT_STREQ(pixel[2 + c.keywords].Definition, "");
            // D3DCompile finds the end of a macro array by an entry whose name and definition are
            // both null. Without it the compiler would read on past the list.
            EXPECT_EQ(pixel[3 + c.keywords].Name, nullptr);
            EXPECT_EQ(pixel[3 + c.keywords].Definition, nullptr);
            // Rewritten in place for the next stage; a stage without defines ends right after the fixed part.
            const D3D_SHADER_MACRO* hull = list.fill(sources.getDefineMacrosHull());
            // The same storage is handed out again, so a pointer from an earlier fill now shows
            // the later stage's defines. Whatever depends on the pixel list has to be done before
            // this call.
            EXPECT_EQ(hull, pixel);
            EXPECT_EQ(hull[1 + c.keywords].Name, nullptr);
        }
    }

    TEST_F(Dx11HlslCompilationTest, BackEndMacroIsDefinedWithAndWithoutTheDialect)
    {
        // Without QV_HLSL there is no entry point at all.
        const std::string pixel =
            "#ifdef QV_HLSL\nfloat4 main() : SV_TARGET\n{\n    return float4(1.0, 0.0, 0.0, 1.0);\n}\n#endif\n";
        // With the macro missing, the preprocessor would leave an empty pixel text and the
        // compilation would fail for want of main. Success for both values shows that the macro
        // does not depend on the dialect switch.
        for (bool crossCompilerDefines : {false, true})
        {
            SCOPED_TRACE(crossCompilerDefines);
            const CompiledStages stages = compile(sourcesOf(plainVertex(2), pixel), crossCompilerDefines);
            EXPECT_TRUE(result.success) << textOf(result.message);
            EXPECT_NE(stages.pixelShader, nullptr);
        }
    }

    TEST_F(Dx11HlslCompilationTest, DialectNamesNeedTheDialectAndItsPreludeCountsInLineNumbers)
    {
        CompiledStages stages = compile(sourcesOf(portableVertex, portablePixel), false);
        EXPECT_FALSE(result.success);
        // Both sources use dialect names, yet the vertex stage is the one reported: compilation
        // stops at the first stage that fails, and vertex comes before pixel.
        EXPECT_EQ(result.stage, VERTEX_SHADER);
        EXPECT_NE(textOf(result.message).find("Sky_VS:"), std::string::npos) << textOf(result.message);
        EXPECT_EQ(stages.vertexShader, nullptr);

        // An undefined name on the pixel stage's third line: the prelude's 19 lines come first.
        const std::string broken = "float4 main() : SV_TARGET\n{\n    return undefinedName;\n}\n";
        stages = compile(sourcesOf(plainVertex(2), broken), true);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.stage, PIXEL_SHADER);
        const std::string message = textOf(result.message);
        EXPECT_EQ(message.find("Sky_PS:22:"), 0u) << message;
        // The compiler's messages arrive as a sized buffer, so a terminator copied along with the
        // text would show up here as an embedded NUL.
        EXPECT_EQ(message.find('\0'), std::string::npos);
        // Nothing made for the vertex stage survives the pixel stage's failure.
        EXPECT_EQ(stages.getBytecode(VERTEX_SHADER), nullptr);
        EXPECT_EQ(stages.vertexShader, nullptr);
    }

    TEST_F(Dx11HlslCompilationTest, ProfilesAboveShaderModel50AreRefusedBeforeCompiling)
    {
        // Neither text is HLSL, so a compiler run would give a syntax error. Getting the profile
        // message instead proves that the refusal comes first.
        const ProgramSourcesHolder broken = sourcesOf("not hlsl", "not hlsl either");
        for (PROGRAM_COMPILATION_PROFILE profile : {PROFILE_SM_5_1, PROFILE_SM_6_0})
        {
            SCOPED_TRACE(profile);
            // Preset to another stage, so that VERTEX_SHADER below has to come from the refusal
            // and cannot be left over from the previous pass.
            result.stage = PIXEL_SHADER;
            const CompiledStages stages = compile(broken, true, profile);
            EXPECT_FALSE(result.success);
            EXPECT_EQ(result.stage, VERTEX_SHADER);
            EXPECT_EQ(textOf(result.message),
                      "Requested profile is greater than SM_5.0. DirectX11.0 needs a profile of SM_5.0.");
            EXPECT_EQ(stages.getBytecode(VERTEX_SHADER), nullptr);
        }
        // Shader model 5.0 itself is the upper limit and is still accepted. The returned stages
        // are dropped, as only result matters here.
        compile(sourcesOf(plainVertex(2), plainPixel(2)), false, PROFILE_SM_5_0);
        EXPECT_TRUE(result.success) << textOf(result.message);
    }

    // An array indexed by the vertex index: Wine's compiler ends its process on it. Under Wine it goes to the
    // compile probe program, whose end is this compilation's failure; the same lookup with a number compiles
    // here, as does a text whose only brackets are an attribute and numbers.
    TEST_F(Dx11HlslCompilationTest, ATextTheCompilerEndsItsProcessOnFailsWithItsSourceNameAndTheProcessGoesOn)
    {
        // Builds the same vertex shader around a given index text, so the failing and the working
        // case differ in nothing but what stands between the brackets.
        const auto vertexIndexing = [](const char* index) {
            return std::string("cbuffer corners { float4 corner[4]; };\n"
                               "float4 main(uint id : SV_VertexID) : SV_POSITION { return corner[") +
                   index + "]; }\n";
        };
        CompiledStages stages = compile(sourcesOf(vertexIndexing("id"), plainPixel(2)), false);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.stage, VERTEX_SHADER);
        const std::string message = textOf(result.message);
        EXPECT_EQ(message.find("Sky_VS: not compiled: it indexes an array by a value, and the system's HLSL compiler "
                               "ended its compile probe's process on it (exit code 3)."),
                  0u)
            << message;
        EXPECT_EQ(stages.vertexShader, nullptr);
        // Asked again, the kept verdict answers.
        compile(sourcesOf(vertexIndexing("id"), plainPixel(2)), false);
        // The whole message has to be identical, so a repeated request cannot be told from the
        // first by its outcome.
        EXPECT_EQ(textOf(result.message), message);

        // With the literal 2 as index the text no longer indexes by a value, and the otherwise
        // unchanged shader compiles in the normal way.
        stages = compile(sourcesOf(vertexIndexing("2"), plainPixel(2)), false);
        EXPECT_TRUE(result.success) << textOf(result.message);
        EXPECT_NE(stages.vertexShader, nullptr);
    }

    TEST(HlslIndexing, OnlyBracketsAfterANameOrAClosingBracketWithoutANumberCountAsIndexingByAValue)
    {
        // A bracket counts when it follows a name, a closing bracket or a closing parenthesis,
        // with blanks allowed between, and holds something other than a number. Thus c[3] and
        // c[0x2] do not count, an attribute after a line break does not, and in m[1][i] the second
        // pair decides. An unclosed "c[1" counts as indexing, since no complete number can be
        // confirmed.
        const std::pair<const char*, bool> cases[] = {
            {"float4 c[4]; float4 f() { return c[3] + c[0x2]; }", false},
            {"[maxvertexcount(12)]\nvoid main(line V input[2])", false},
            {"};\n[numthreads(8, 8, 1)] void main()", false},
            {"return c[id];", true},
            {"return c [ input.vertexId ];", true},
            {"return m[1][i];", true},
            {"return f(x)[i];", true},
            {"return c[1", true},
            {"no brackets at all", false},
        };
        for (const auto& [text, indexes] : cases)
            EXPECT_EQ(hlslIndexesByAValue(text), indexes) << text;
    }

    TEST_F(Dx11HlslCompilationTest, StageSignaturesOfCompiledProgramsAreComparedByNameIndexTypeAndSize)
    {
        // written and read are the component counts of the value the vertex stage outputs and the
        // pixel stage takes in; semantic is the name given to the vertex stage, while the pixel
        // stage keeps its own.
        struct Case
        {
            const char* what;
            int written;
            int read;
            const char* semantic;
            bool accepted;
        };
        // Reading less than is written is accepted (3 written, 2 read), reading more is not (2
        // written, 3 read). Names match regardless of case, but both the name and the index have
        // to agree.
        const Case cases[] = {
            {"same size", 2, 2, "TEXCOORD0", true},
            {"fewer components read than written", 3, 2, "TEXCOORD0", true},
            {"names compared without case", 2, 2, "texcoord0", true},
            {"more components read than written", 2, 3, "TEXCOORD0", false},
            {"another index", 2, 2, "TEXCOORD1", false},
            {"another name", 2, 2, "COLOR0", false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const CompiledStages stages =
                compile(sourcesOf(plainVertex(c.written, c.semantic), plainPixel(c.read)), false);
            // Each stage has to compile by itself first; otherwise a refusal below might come from
            // the compiler and not from the comparison.
            ASSERT_TRUE(result.success) << textOf(result.message);
            EXPECT_EQ(checkStageSignatures(stages, "Sky", result), c.accepted);
            if (c.accepted)
                continue;
            EXPECT_FALSE(result.success);
            // A mismatch is charged to the stage that writes the values, not to the one that reads
            // them.
            EXPECT_EQ(result.stage, VERTEX_SHADER);
            EXPECT_EQ(textOf(result.message),
                      "Detected a mismatch of signatures from the Vertex stage to the Pixelstage. Aborting.");
        }
    }

    TEST_F(Dx11HlslCompilationTest, SignatureElementsMatchUnlessTheLaterStageReadsWhatIsNotWritten)
    {
        // The values are, in order, semantic name, semantic index, component type, component count
        // and system value. Building them by hand allows combinations to be compared without
        // compiling a shader for each.
        const SignatureElement position{"SV_POSITION", 0, D3D_REGISTER_COMPONENT_FLOAT32, 4, D3D_NAME_POSITION};
        const SignatureElement uv0{"TEXCOORD", 0, D3D_REGISTER_COMPONENT_FLOAT32, 2, D3D_NAME_UNDEFINED};
        const SignatureElement uv1{"TEXCOORD", 1, D3D_REGISTER_COMPONENT_FLOAT32, 2, D3D_NAME_UNDEFINED};
        const SignatureElement floatColour{"COLOR", 0, D3D_REGISTER_COMPONENT_FLOAT32, 4, D3D_NAME_UNDEFINED};
        const SignatureElement intColour{"COLOR", 0, D3D_REGISTER_COMPONENT_SINT32, 4, D3D_NAME_UNDEFINED};
        const SignatureElement frontFace{"SV_ISFRONTFACE", 0, D3D_REGISTER_COMPONENT_UINT32, 1, D3D_NAME_IS_FRONT_FACE};
        const SignatureElement primitive{"SV_PRIMITIVEID", 0, D3D_REGISTER_COMPONENT_UINT32, 1, D3D_NAME_PRIMITIVE_ID};
        const SignatureElement instance{"SV_INSTANCEID", 0, D3D_REGISTER_COMPONENT_UINT32, 1, D3D_NAME_INSTANCE_ID};
        struct Case
        {
            const char* what;
            std::vector<SignatureElement> written;
            std::vector<SignatureElement> read;
            bool match;
        };
        // Elements are found by name and index, not by place in the list: uv1 is third among the
        // outputs and second among the inputs, and still matches. The rasteriser supplies front
        // face and primitive id itself, so nobody has to write them, whereas an instance id has to
        // be written by the earlier stage.
        const Case cases[] = {
            {"unread outputs are allowed", {position, uv0, uv1}, {position, uv1}, true},
            {"a missing index", {position, uv0}, {position, uv1}, false},
            {"another component type", {position, floatColour}, {position, intColour}, false},
            {"rasteriser-generated inputs", {position}, {position, frontFace, primitive}, true},
            {"an instance id must be passed on", {position}, {position, instance}, false},
            {"nothing written", {}, {uv0}, false},
            {"nothing read", {position}, {}, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(signaturesMatch(c.written, c.read), c.match);
        }
    }

    TEST_F(Dx11HlslCompilationTest, MismatchReportNamesBothStagesAsTheFailure)
    {
        struct Case
        {
            SHADER_TYPE from;
            SHADER_TYPE to;
            const char* message;
        };
        const Case cases[] = {
            {VERTEX_SHADER, PIXEL_SHADER,
             "Detected a mismatch of signatures from the Vertex stage to the Pixelstage. Aborting."},
            {GEOMETRY_SHADER, PIXEL_SHADER,
             "Detected a mismatch of signatures from the Geometry stage to the Pixelstage. Aborting."},
            {HULL_SHADER, DOMAIN_SHADER,
             "Detected a mismatch of signatures from the Hull stage to the Domainstage. Aborting."},
        };
        for (const Case& c : cases)
        {
            // Set to true before each call, so the false checked afterwards must have been written
            // by the report.
            result.success = true;
            // The report returns false itself, the same value that a failed signature check gives
            // its caller.
            EXPECT_FALSE(reportStageSignatureMismatch(result, c.from, c.to));
            EXPECT_FALSE(result.success);
            EXPECT_EQ(result.stage, c.from);
            EXPECT_EQ(textOf(result.message), c.message);
        }
    }

    TEST_F(Dx11HlslCompilationTest, ComputeProgramHasNoSignatureToCheckAndBindsItsResourcesToTheComputeStage)
    {
        ProgramSourcesHolder sources;
        const std::string compute =
            "Texture2D source : register(t4);\nRWTexture2D<float4> destination : register(u0);\n"
            "[numthreads(1, 1, 1)]\nvoid main()\n{\n    destination[int2(0, 0)] = source.Load(int3(0, 0, 0));\n}\n";
        sources.setComputeMemory(qvMemory::StringView(compute.data(), compute.size()));
        const CompiledStages stages = compile(sources, false);
        ASSERT_TRUE(result.success) << textOf(result.message);
        EXPECT_NE(stages.computeShader, nullptr);
        EXPECT_EQ(stages.getBytecode(VERTEX_SHADER), nullptr);
        // With no pair of neighbouring stages there is nothing to compare, and that counts as a
        // match.
        EXPECT_TRUE(checkStageSignatures(stages, "Sky", result));
        EXPECT_TRUE(readInputSemantics(stages, false).empty());
        const ResourceBindingStages bindings = readResourceBindings(stages, "Sky");
        EXPECT_EQ(bindings.textureStages, (StageListsBySlot{{4, {COMPUTE_SHADER}}}));
        // A read-write typed texture is none of the three kinds: it is named in the log and left out.
        EXPECT_TRUE(bindings.constantBufferStages.empty());
        EXPECT_TRUE(logged("Unknown resource binding during signature parsing. Will need implementation for stage "
                           "analysis. Program : Sky.",
                           "Dx11Program"));
    }

    TEST_F(Dx11HlslCompilationTest, GeometryProgramStreamsOutItsVertexStageUnderUpperCaseSemantics)
    {
        // The normal semantic is written in lower case on purpose, so that the upper-case name
        // expected below shows a conversion. No pixel source is set: the program consists of its
        // vertex stage alone.
        const std::string vertex =
            "struct VertexOutput { float4 position : SV_POSITION; float3 normal : normal; };\n"
            "VertexOutput main(float3 position : POSITION)\n{\n    VertexOutput output;\n"
            "    output.position = float4(position, 1.0);\n    output.normal = position;\n    return output;\n}\n";
        ProgramSourcesHolder sources;
        sources.setVertexMemory(qvMemory::StringView(vertex.data(), vertex.size()));
        const CompiledStages stages = compile(sources, false, PROFILE_UNKNOWN, true);
        ASSERT_TRUE(result.success) << textOf(result.message);
        // One descriptor for each member of the vertex output, in declaration order: four
        // components for the position, three for the normal.
        ASSERT_EQ(stages.streamOutputDescriptors.size(), 2u);
        EXPECT_EQ(textOf(stages.streamOutputDescriptors[0]._semantic), "SV_POSITION");
        EXPECT_EQ(stages.streamOutputDescriptors[0]._componentCount, 4u);
        EXPECT_EQ(textOf(stages.streamOutputDescriptors[1]._semantic), "NORMAL");
        EXPECT_EQ(stages.streamOutputDescriptors[1]._componentCount, 3u);
        EXPECT_EQ(stages.streamOutputDescriptors[1]._startComponent, 0u);
        EXPECT_EQ(stages.streamOutputDescriptors[1]._outputSlot, 0u);
        ASSERT_EQ(stages.streamOutputEntries.size(), 2u);
        // Compares addresses, not texts: the Direct3D entry points into the string owned by its
        // descriptor. The descriptors therefore have to outlive the entries, and their strings
        // must not be changed or moved while the entries are in use.
        EXPECT_EQ(stages.streamOutputEntries[1].SemanticName, stages.streamOutputDescriptors[1]._semantic.getData());
        EXPECT_EQ(stages.streamOutputEntries[1].ComponentCount, 3u);
        // The stream-output geometry stage is made from the vertex bytecode.
        EXPECT_NE(stages.geometryShader, nullptr);
        EXPECT_NE(stages.vertexShader, nullptr);
    }
}
