/*
 * Checks how Dx12Program turns in-memory HLSL into bytecode per stage: which compiler calls are
 * made, with which targets, names and macros, and what a failed compilation leaves behind. A test
 * makes a program, hands a source holder to compileSources, then reads the compilation result, the
 * bytecode slots and the calls vector, which the fixture's compile hook fills in call order. Since
 * that vector grows through a whole test, a test that compiles in a loop clears it at the start of
 * each pass.
 */
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>

#include <algorithm>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // Adds nothing to the shared fixture; it gives these tests a suite name of their own.
    class Dx12ProgramCompilationTest : public Dx12ProgramTest
    {
    };

    // Keeps call order and repeats, so comparing the result with a list checks the number of
    // attempts as well as their sequence.
    std::vector<std::string> targetsOf(const std::vector<CompilerCall>& calls)
    {
        std::vector<std::string> targets;
        for (const CompilerCall& call : calls)
            targets.push_back(call.target);
        return targets;
    }

    TEST_F(Dx12ProgramCompilationTest, VertexAndPixelSourcesFillTheirSlotsWithTwoCalls)
    {
        auto program = makeProgram("Pair");
        ASSERT_TRUE(program->compileSources(sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel)))
            << program->getLastCompilationResult().getErrorMessage().getData();
        // Slots are indexed by the stage enum. The stages without a source must stay null, and the
        // stage number is streamed so that a failure names its slot.
        for (unsigned int stage = 0; stage < 7; ++stage)
            EXPECT_EQ(program->bytecodes[stage] != nullptr, stage == VERTEX_SHADER || stage == PIXEL_SHADER) << stage;
        // makeProgram fixes profile 5.0, which takes one attempt per stage, so two stages give
        // exactly two calls.
        EXPECT_EQ(targetsOf(calls), (std::vector<std::string>{"vs_5_0", "ps_5_0"}));
        EXPECT_EQ(calls[0].sourceName, "Pair_VS");
        EXPECT_EQ(calls[1].sourceName, "Pair_PS");
        EXPECT_TRUE(program->getLastCompilationResult().getSuccess());
        EXPECT_EQ(program->getLoadState(), LOADED);
        // The bytecode is the device's: a pipeline state takes it with the program's root signature.
        EXPECT_NE(pipelineOf(*program), nullptr);
    }

    TEST_F(Dx12ProgramCompilationTest, ProfilesChooseTheTargetsAndUnimplementedOnesFallBackOrSayWhy)
    {
        struct Case
        {
            PROGRAM_COMPILATION_PROFILE profile;
            // Holds the targets expected from the whole compilation, pixel stage and retries
            // included, not just those of the vertex stage.
            std::vector<std::string> vertexTargets;
        };
        // The "_5_1" targets answer E_NOTIMPL here, and so does "_6_0", without a text.
        const Case cases[] = {{PROFILE_SM_5_0, {"vs_5_0", "ps_5_0"}},
                              {PROFILE_SM_5_1, {"vs_5_1", "vs_5_0", "ps_5_1", "ps_5_0"}},
                              {PROFILE_UNKNOWN, {"vs_5_1", "vs_5_0", "ps_5_1", "ps_5_0"}},
                              {PROFILE_SM_6_0, {"vs_6_0"}}};
        // With 5.1 the vertex stage asks for vs_5_1, is refused and asks again for vs_5_0; the
        // pixel stage then goes through the same pair, which makes four calls. The refusal is not
        // remembered between stages. 6.0 has no lower target to turn to, so its first refusal ends
        // the compilation after one call.
        for (const Case& test : cases)
        {
            calls.clear();
            auto program = makeProgram("Profiled");
            program->setProfile(test.profile);
            const bool compiled = program->compileSources(sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel));
            EXPECT_EQ(targetsOf(calls), test.vertexTargets) << test.profile;
            if (test.profile != PROFILE_SM_6_0)
            {
                EXPECT_TRUE(compiled) << test.profile;
                continue;
            }
            EXPECT_FALSE(compiled);
            const ProgramCompilationResult& result = program->getLastCompilationResult();
            EXPECT_EQ(result.getStage(), VERTEX_SHADER);
            const std::string message(result.getErrorMessage().getData(), result.getErrorMessage().getSize());
            EXPECT_NE(message.find("vs_6_0"), std::string::npos) << message;
            // 0x80004001 is E_NOTIMPL. As the compiler gives no text for it, the target and the
            // code are what the message has to offer.
            EXPECT_NE(message.find("0x80004001"), std::string::npos) << message;
        }
        // The fallback is announced once in the process at most, however many stages take it.
        const std::vector<std::string> lines = log.messagesFrom("Dx12Program");
        // The bound is one at most, not exactly one: an earlier test in the same process may
        // already have used up the announcement.
        EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("\"_5_1\"") != std::string::npos; }),
                  1);
    }

    TEST_F(Dx12ProgramCompilationTest, CrossCompilerDefinesBringTheKeywordsAndThePreludeLines)
    {
        // qvFloat4 is not an HLSL type. The same source therefore has to fail without the defines
        // and compile with them, which shows that the switch alone makes the difference.
        const char* dialectPixel = "struct PsIn { float4 position : SV_Position; qvFloat4 colour : COLOR0; };\n"
                                   "qvFloat4 main(PsIn input) : SV_Target { return input.colour; }\n";
        auto plain = makeProgram("Plain");
        EXPECT_FALSE(plain->compileSources(sources(dx12Programs::passThroughVertex, dialectPixel)));
        EXPECT_EQ(plain->getLastCompilationResult().getStage(), PIXEL_SHADER);

        auto dialect = makeProgram("Dialect");
        dialect->setActivateCrossCompilerDefines(true);
        EXPECT_TRUE(dialect->compileSources(sources(dx12Programs::passThroughVertex, dialectPixel)))
            << dialect->getLastCompilationResult().getErrorMessage().getData();

        // An error on the stage's third line is reported after the prelude's nineteen.
        auto misplaced = makeProgram("Lines");
        misplaced->setActivateCrossCompilerDefines(true);
        EXPECT_FALSE(misplaced->compileSources(
            sources("struct VsIn { float4 position : POSITION; };\nstruct VsOut { float4 position : SV_Position; };\n"
                    "VsOut main(VsIn input) { VsOut output; output.position = undeclared; return output; }\n",
                    nullptr)));
        const std::string message(misplaced->getLastCompilationResult().getErrorMessage().getData(),
                                  misplaced->getLastCompilationResult().getErrorMessage().getSize());
        // 19 prelude lines plus the source's third line give 22. A change in the prelude's length
        // moves this number.
        EXPECT_NE(message.find("Lines_VS:22:"), std::string::npos) << message;
    }

    TEST_F(Dx12ProgramCompilationTest, TheMacrosStartWithTheMarkerThenTheKeywordsThenTheStagesOwn)
    {
        for (bool dialect : {false, true})
        {
            calls.clear();
            // Three macros for the vertex stage and one for the pixel stage: the unequal counts
            // would show a macro that reached the wrong stage.
            ProgramSourcesHolder holder = sources(dx12Programs::passThroughVertex, dx12Programs::colourPixel);
            holder.addDefineMacroVertex("A", "1");
            holder.addDefineMacroVertex("B", "2");
            holder.addDefineMacroVertex("C", "3");
            holder.addDefineMacroPixel("D", "4");
            auto program = makeProgram("Macros");
            program->setActivateCrossCompilerDefines(dialect);
            ASSERT_TRUE(program->compileSources(holder));
            // Stops the test here if a call is missing, because the checks below index both
            // entries.
            ASSERT_EQ(calls.size(), 2u);
            // Without the dialect the expected sizes are 1 + 0 + 3 = 4 and 1 + 0 + 1 = 2; with it,
            // both grow by the keyword count.
            const size_t keywords = dialect ? dx11::HLSL_KEYWORD_MACRO_COUNT : 0;
            // Terminating entries are not listed: 1 + keywords + the stage's own.
            ASSERT_EQ(calls[0].macros.size(), 1 + keywords + 3);
            ASSERT_EQ(calls[1].macros.size(), 1 + keywords + 1);
            EXPECT_EQ(calls[0].macros.front(), "QV_HLSL=");
            if (dialect)
            {
                // The marker sits at index 0, so the keywords start at 1 and index 30 is the
                // thirtieth of them. The order of the keyword table matters to these two checks.
                EXPECT_EQ(calls[0].macros[1], "qvBool2=bool2");
                EXPECT_EQ(calls[0].macros[30], "qvLerp=lerp");
            }
            EXPECT_EQ(calls[0].macros.back(), "C=3");
            EXPECT_EQ(calls[1].macros.back(), "D=4");
        }
    }

    TEST_F(Dx12ProgramCompilationTest, AFailingStageEndsTheCompilationWithTheCompilersText)
    {
        // The vertex source is valid and the pixel source is not, so the failure comes after one
        // stage has already succeeded.
        ProgramSourcesHolder holder = sources(dx12Programs::passThroughVertex, "float4 main() : SV_Target { return nope; }\n");
        holder.setComputeMemory("[numthreads(1, 1, 1)] void main() {}\n");
        auto program = makeProgram("Broken");
        EXPECT_FALSE(program->compileSources(holder));
        EXPECT_EQ(targetsOf(calls), (std::vector<std::string>{"vs_5_0", "ps_5_0"})); // the compute stage is never tried
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        EXPECT_FALSE(result.getSuccess());
        EXPECT_EQ(result.getStage(), PIXEL_SHADER);
        const std::string message(result.getErrorMessage().getData(), result.getErrorMessage().getSize());
        EXPECT_NE(message.find("Broken_PS:1:"), std::string::npos) << message;
        // The vertex stage did compile, yet its slot is empty too: bytecode reaches the program
        // when the whole compilation succeeds, not stage by stage.
        for (const ComPtr<ID3DBlob>& bytecode : program->bytecodes)
            EXPECT_EQ(bytecode, nullptr);
        EXPECT_EQ(program->getLoadState(), UNLOADED);
    }

    TEST_F(Dx12ProgramCompilationTest, AVertexStageMissingAPixelInputIsAMismatch)
    {
        // Both sources are valid alone. The pixel stage reads COLOR0, which the vertex stage does
        // not write, and the failure is reported at the vertex stage, the one that lacks the
        // output.
        auto program = makeProgram("Mismatch");
        EXPECT_FALSE(program->compileSources(sources(dx12Programs::positionOnlyVertex, dx12Programs::colourPixel)));
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        EXPECT_EQ(result.getStage(), VERTEX_SHADER);
        EXPECT_EQ(std::string(result.getErrorMessage().getData(), result.getErrorMessage().getSize()),
                  "Detected a mismatch of signatures from the Vertex stage to the Pixelstage. Aborting.");
    }

    TEST_F(Dx12ProgramCompilationTest, ARaytracingLibraryWithoutTheLibraryCompilerFailsAtItsStage)
    {
        ProgramSourcesHolder holder;
        holder.setRaytracingMemory("[shader(\"raygeneration\")] void raygen_main() {}\n");
        auto program = makeProgram("Library");
        // The program takes its type from the sources here, before compiling; the assertion below
        // makes sure it is a raytracing program.
        program->setFromMemory(holder);
        ASSERT_EQ(program->getType(), PROGRAM_RAYTRACING);
        EXPECT_FALSE(program->compileSources(holder));
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        EXPECT_EQ(result.getStage(), RAYTRACING_SHADER);
        const std::string message(result.getErrorMessage().getData(), result.getErrorMessage().getSize());
        // This holds where dxcompiler.dll cannot be loaded; on a machine that can load it, the
        // expected message would not appear.
        EXPECT_NE(message.find("dxcompiler.dll could not be loaded"), std::string::npos) << message;
        // The failure comes before the hooked compile function is reached, so nothing is recorded.
        EXPECT_TRUE(calls.empty());
    }
}
