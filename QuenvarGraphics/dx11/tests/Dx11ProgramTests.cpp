/*
 * Compiles HLSL through the Direct3D 11 program class and checks what it then exposes: shader
 * objects, vertex bytecode, input semantics and the stages that read each register. Programs come
 * from the program manager by name, receive their sources from memory and compile on load or
 * compileSources. Where the getters cannot prove that the shaders work, a triangle is drawn with
 * them and its centre pixel compared. Refused compilations are also checked against the log and
 * against the state the program had before.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using namespace qvTestSupport;

namespace
{
    // The colour comes from the constant buffer at b1 when one is bound.
    const char* const constantPixel =
        "cbuffer Colours : register(b1)\n{\n    float4 colour;\n};\n"
        "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n    return colour + float4(1.0, 0.0, 0.0, 1.0);\n}\n";

    class Dx11ProgramTest : public Dx11Test
    {
    protected:
        // Prepares a program without compiling it; the caller still has to call load. The manager
        // hands back an existing program of the same name, so a test that wants a fresh one uses a
        // new name or erases the old one first. Null means that the manager's object is not a
        // Direct3D 11 program.
        Dx11Program* makeProgram(const char* name, const ProgramSourcesHolder& sources, bool crossCompilerDefines)
        {
            Program* made = ProgramManager::getInstanceRef().createOrRetrieve(name);
            auto* program = dynamic_cast<Dx11Program*>(made);
            if (program == nullptr)
                return nullptr;
            program->setActivateCrossCompilerDefines(crossCompilerDefines);
            program->setFromMemory(sources);
            return program;
        }

        // The centre pixel of a triangle drawn with the program's current shader objects.
        std::vector<unsigned char> centreDrawnWith(const Dx11Program& program, const std::string& artifact)
        {
            const std::vector<unsigned char> pixels = drawCentreTriangle(
                device, context, program.getVertexShader(), program.getVertexBytecode(), program.getPixelShader(), nullptr);
            // Four bytes a pixel. Any other size means the picture was not read back whole, and
            // the empty result then fails the caller's comparison with four channel values.
            if (pixels.size() != drawnSize * drawnSize * 4)
                return {};
            saveArtifact(artifact, pixels.data(), drawnSize, drawnSize);
            // Skips half the rows, then half a row, in pixels, and turns that into bytes. If
            // drawnSize were 64, this would be (32 * 64 + 32) * 4 = 8320.
            const size_t centre = (drawnSize / 2 * drawnSize + drawnSize / 2) * 4;
            return std::vector<unsigned char>(pixels.begin() + centre, pixels.begin() + centre + 4);
        }

        // Keeps the messages logged under the program class's own source name, in order, so that
        // entries from other sources cannot upset an exact comparison.
        std::vector<std::string> programLog() const
        {
            std::vector<std::string> lines;
            for (const auto& entry : log.entries)
                if (entry.source == "Dx11Program")
                    lines.push_back(entry.message);
            return lines;
        }
    };

    TEST_F(Dx11ProgramTest, FactoryProgramCompilesOnlyItsStagesWithItsInputsAndRegisterStages)
    {
        Dx11Program* program = makeProgram("Sky", sourcesOf(portableVertex, portablePixel), true);
        ASSERT_NE(program, nullptr) << "the factory makes Direct3D 11 programs";
        EXPECT_EQ(program->getFileExtension(), "hlsl");
        // Handing over the sources compiles nothing: the program stays unloaded until load.
        EXPECT_EQ(program->getLoadState(), UNLOADED);
        ASSERT_TRUE(program->load()) << textOf(program->getLastCompilationResult().getErrorMessage());
        EXPECT_EQ(program->getLoadState(), LOADED);
        EXPECT_TRUE(program->getLastCompilationResult().getSuccess());
        EXPECT_TRUE(program->getLastCompilationResult().getErrorMessage().empty());

        EXPECT_NE(program->getVertexShader(), nullptr);
        EXPECT_NE(program->getPixelShader(), nullptr);
        // A stage without source text leaves a null shader object and causes no failure.
        EXPECT_EQ(program->getHullShader(), nullptr);
        EXPECT_EQ(program->getDomainShader(), nullptr);
        EXPECT_EQ(program->getGeometryShader(), nullptr);
        EXPECT_EQ(program->getComputeShader(), nullptr);
        EXPECT_TRUE(program->getStreamOutputEntries().empty());

        const auto semantics = program->getInputSemantics();
        ASSERT_EQ(semantics.getSize(), 2u);
        EXPECT_EQ(textOf(semantics[0]._semanticName), "POSITION");
        EXPECT_EQ(semantics[0]._semanticIndex, 0u);
        EXPECT_EQ(textOf(semantics[1]._semanticName), "TEXCOORD");
        EXPECT_EQ(semantics[1]._semanticIndex, 0u);

        // Each entry pairs a register slot with the stages that read it. Slot 3 is read by two
        // stages and still has a single entry listing both; a slot that no stage reads must be
        // absent for the maps to compare equal.
        EXPECT_EQ(program->getTextureStages(), (StageListsBySlot{{3, {VERTEX_SHADER, PIXEL_SHADER}}}));
        EXPECT_EQ(program->getConstantBufferStages(), (StageListsBySlot{{0, {VERTEX_SHADER}}}));
        EXPECT_EQ(program->getSamplerStages(), (StageListsBySlot{{0, {PIXEL_SHADER}}}));

        // The kept bytecode is the vertex stage's: the device builds the program's input layout against it.
        ID3DBlob* bytecode = program->getVertexBytecode();
        ASSERT_NE(bytecode, nullptr);
        // The position takes three four-byte floats, so the texture coordinate starts at byte 12.
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        ComPtr<ID3D11InputLayout> layout;
        EXPECT_TRUE(SUCCEEDED(device->CreateInputLayout(elements, 2, bytecode->GetBufferPointer(), bytecode->GetBufferSize(),
                                                        layout.GetAddressOf())));
    }

    TEST_F(Dx11ProgramTest, UnloadReleasesTheShaderObjectsAndLoadRecompilesTheHeldSources)
    {
        Dx11Program* program = makeProgram("Flat", sourcesOf(positionVertex, constantPixel), false);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->load()) << textOf(program->getLastCompilationResult().getErrorMessage());
        // Kept as a bare pointer to compare identity after the unload. The stage lists next to it
        // are a copy, so they cannot change along with the program.
        ID3DBlob* bytecode = program->getVertexBytecode();
        const StageListsBySlot constantStages = program->getConstantBufferStages();
        EXPECT_EQ(constantStages, (StageListsBySlot{{1, {PIXEL_SHADER}}}));

        program->unload();
        EXPECT_EQ(program->getLoadState(), UNLOADED);
        EXPECT_EQ(program->getVertexShader(), nullptr);
        EXPECT_EQ(program->getPixelShader(), nullptr);
        // Layouts built against the bytecode stay valid until the next compilation.
        EXPECT_EQ(program->getVertexBytecode(), bytecode);
        // The register table outlives the unload as well, unlike the shader objects.
        EXPECT_EQ(program->getConstantBufferStages(), constantStages);

        // No sources are passed again: what setFromMemory received earlier must still be held for
        // this to compile.
        ASSERT_TRUE(program->load());
        EXPECT_EQ(program->getLoadState(), LOADED);
        const std::vector<unsigned char> centre = centreDrawnWith(*program, "Dx11ProgramReloaded");
        // With no buffer bound at b1 the colour constant reads as zero, so the shader's own (1, 0,
        // 0, 1) is what remains: opaque red.
        EXPECT_EQ(centre, (std::vector<unsigned char>{255, 0, 0, 255}));
    }

    TEST_F(Dx11ProgramTest, SuccessfulCompilationOfOtherSourcesReplacesObjectsAndSources)
    {
        Dx11Program* program = makeProgram("Swapped", sourcesOf(positionVertex, constantPixel), false);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->load());
        // This pixel stage declares no constant buffer, so replacing the old one must change the
        // colour and also empty the constant buffer stages.
        const std::string green =
            "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n    return float4(0.0, 1.0, 0.0, 1.0);\n}\n";
        const ProgramSourcesHolder replacement = sourcesOf(positionVertex, green);
        // Called on a program that is already loaded, with no unload in between.
        ASSERT_TRUE(program->compileSources(replacement));
        EXPECT_EQ(program->getLoadState(), LOADED);
        // The held text is replaced too, so a later unload and load would compile the green
        // version.
        EXPECT_EQ(textOf(qvMemory::String(program->getMemory()->getPixelMemory())), green);
        EXPECT_TRUE(program->getConstantBufferStages().empty());
        EXPECT_EQ(centreDrawnWith(*program, "Dx11ProgramReplaced"), (std::vector<unsigned char>{0, 255, 0, 255}));
    }

    // Each refusal leaves the program drawing with what it compiled before, and says why in three lines.
    TEST_F(Dx11ProgramTest, RefusedCompilationKeepsThePreviousVersionAndLogsTheStageAndReason)
    {
        // One refused compilation: what is asked for, then the stage and the message the program
        // must report for it.
        struct Case
        {
            const char* what;
            ProgramSourcesHolder sources;
            PROGRAM_COMPILATION_PROFILE profile;
            SHADER_TYPE stage;
            const char* stageName;
            // The whole message, or its start where the compiler's wording follows.
            std::string message;
            bool wholeMessage;
        };
        const Case cases[] = {
            // Texts that are no HLSL at all: the profile is refused before anything compiles.
            {"shader model 5.1", sourcesOf("not hlsl", "not hlsl either"), PROFILE_SM_5_1, VERTEX_SHADER, "vertex",
             "Requested profile is greater than SM_5.0. DirectX11.0 needs a profile of SM_5.0.", true},
            {"a float2 texture coordinate read as float3", sourcesOf(plainVertex(2), plainPixel(3)), PROFILE_SM_5_0,
             VERTEX_SHADER, "vertex", "Detected a mismatch of signatures from the Vertex stage to the Pixelstage. Aborting.", true},
            {"a pixel stage that does not compile",
             sourcesOf(positionVertex, "float4 main() : SV_TARGET\n{\n    return undefinedName;\n}\n"), PROFILE_SM_5_0,
             PIXEL_SHADER, "pixel", "Kept_PS:", false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Without this the manager would return the previous case's program, which still
            // carries that case's profile and last result.
            ProgramManager::getInstanceRef().erase("Kept");
            Dx11Program* program = makeProgram("Kept", sourcesOf(positionVertex, constantPixel), false);
            ASSERT_NE(program, nullptr);
            ASSERT_TRUE(program->load());
            // These addresses are compared after the refusal, which shows that the very same
            // objects are still in place and not equal ones compiled anew.
            ID3D11VertexShader* vertexShader = program->getVertexShader();
            ID3D11PixelShader* pixelShader = program->getPixelShader();
            ID3DBlob* bytecode = program->getVertexBytecode();
            // Emptied after the successful load, so the lines compared below come from the refused
            // attempt.
            log.entries.clear();

            // Set after the load, so the program first compiled under the profile it was made with
            // and the new one affects the refused attempt alone.
            program->setProfile(c.profile);
            EXPECT_FALSE(program->compileSources(c.sources));

            const ProgramCompilationResult& result = program->getLastCompilationResult();
            EXPECT_FALSE(result.getSuccess());
            EXPECT_EQ(result.getStage(), c.stage);
            const std::string message = textOf(qvMemory::String(result.getErrorMessage()));
            if (c.wholeMessage)
                EXPECT_EQ(message, c.message);
            else
                EXPECT_EQ(message.find(c.message), 0u) << message;
            // The log has a fixed headline, the stage's name and the same message that the
            // compilation result holds, in that order.
            EXPECT_EQ(programLog(), (std::vector<std::string>{"Shader program failure. Error from the shader compilation try :",
                                                              std::string("In ") + c.stageName + " stage :", message}));

            // The load state and the last result are separate: the result reports the failure
            // while the program stays loaded and usable.
            EXPECT_EQ(program->getLoadState(), LOADED);
            EXPECT_EQ(program->getVertexShader(), vertexShader);
            EXPECT_EQ(program->getPixelShader(), pixelShader);
            EXPECT_EQ(program->getVertexBytecode(), bytecode);
            EXPECT_EQ(program->getConstantBufferStages(), (StageListsBySlot{{1, {PIXEL_SHADER}}}));
            // The refused text must not replace the held one, or a later reload would try to
            // compile it.
            EXPECT_EQ(textOf(qvMemory::String(program->getMemory()->getPixelMemory())), constantPixel);
            EXPECT_EQ(centreDrawnWith(*program, "Dx11ProgramKeptAfterRefusal"), (std::vector<unsigned char>{255, 0, 0, 255}));
        }
    }

    TEST_F(Dx11ProgramTest, ComputeProgramKeepsNoVertexBytecodeAndHasNoInputs)
    {
        ProgramSourcesHolder sources;
        const std::string compute =
            "Texture2D source : register(t4);\nRWTexture2D<float4> destination : register(u0);\n"
            "[numthreads(1, 1, 1)]\nvoid main()\n{\n    destination[int2(0, 0)] = source.Load(int3(0, 0, 0));\n}\n";
        // The view points into the local string, which lives until the end of the test and so
        // through the load below.
        sources.setComputeMemory(qvMemory::StringView(compute.data(), compute.size()));
        Dx11Program* program = makeProgram("Blit", sources, false);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->load()) << textOf(program->getLastCompilationResult().getErrorMessage());
        EXPECT_EQ(program->getType(), PROGRAM_COMPUTE);
        EXPECT_NE(program->getComputeShader(), nullptr);
        EXPECT_EQ(program->getVertexShader(), nullptr);
        // Without a vertex stage there is no input signature, so there is neither bytecode to
        // build a layout against nor any semantic to list.
        EXPECT_EQ(program->getVertexBytecode(), nullptr);
        EXPECT_EQ(program->getInputSemantics().getSize(), 0u);
        // The texture read at t4 is listed; the one written through u0 is not, as the whole map is
        // compared.
        EXPECT_EQ(program->getTextureStages(), (StageListsBySlot{{4, {COMPUTE_SHADER}}}));
    }
}
