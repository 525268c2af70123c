// The check's own rules, on stage texts glslang compiles here: each must refuse what Direct3D refuses and
// let its listed exceptions cover no more than their construct, or the check would pass whatever it is given.

#include <hlslCheck/GlslangRuns.h>
#include <hlslCheck/ListedExceptions.h>
#include <hlslCheck/StageSignatures.h>

#include <gtest/gtest.h>
#include <testSupport/ProcessTemporaryFolder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    using namespace qvHlslCheck;

    // The pixel stages below are linked against this one. None of them reads its NORMAL, so each
    // link that succeeds also shows that an unread output is accepted.
    const char* const VERTEX = "struct O { float4 p : SV_POSITION; float2 uv : TEXCOORD1; float3 n : NORMAL; };\n"
                               "O main(float4 p : POSITION) { O o; o.p = p; o.uv = p.xy; o.n = p.xyz; return o; }\n";
    // POSITIONT is a user semantic, so the rasteriser gets no position from this stage although it
    // writes a float4.
    const char* const VERTEX_WITHOUT_POSITION = "struct O { float4 p : POSITIONT; float2 uv : TEXCOORD1; };\n"
                                                "O main(float4 p : POSITION) { O o; o.p = p; o.uv = p.xy; return o; }\n";
    const char* const VERTEX_SAMPLING = "Texture2D t : register(t0); SamplerState s : register(s0);\n"
                                        "float4 main(float2 uv : TEXCOORD) : SV_POSITION { return t.Sample(s, uv); }\n";
    // The counterpart of the text above: the level is given explicitly, so no derivative is needed
    // and the check has to accept it.
    const char* const VERTEX_SAMPLING_LEVEL =
        "Texture2D t : register(t0); SamplerState s : register(s0);\n"
        "float4 main(float2 uv : TEXCOORD) : SV_POSITION { return t.SampleLevel(s, uv, 0.0); }\n";
    const char* const VERTEX_DDX = "float4 main(float2 uv : TEXCOORD) : SV_POSITION { return float4(ddx(uv), 0.0, 1.0); }\n";

    const char* const PIXEL_READING_UV = "struct I { float4 p : SV_POSITION; float2 uv : TEXCOORD1; };\n"
                                         "float4 main(I i) : SV_TARGET { return float4(i.uv, 0.0, 1.0); }\n";
    // Differs from the stage above in the index only, 0 instead of 1.
    const char* const PIXEL_READING_TEXCOORD0 = "struct I { float4 p : SV_POSITION; float2 uv : TEXCOORD0; };\n"
                                                "float4 main(I i) : SV_TARGET { return float4(i.uv, 0.0, 1.0); }\n";
    // Same semantic and index, but three components where the vertex stage writes two.
    const char* const PIXEL_READING_WIDER = "struct I { float4 p : SV_POSITION; float3 uv : TEXCOORD1; };\n"
                                            "float4 main(I i) : SV_TARGET { return float4(i.uv, 1.0); }\n";
    // Same semantic, index and size, but integers where the vertex stage writes floats.
    const char* const PIXEL_READING_INT = "struct I { float4 p : SV_POSITION; int2 uv : TEXCOORD1; };\n"
                                          "float4 main(I i) : SV_TARGET { return float4(i.uv, 0.0, 1.0); }\n";
    // SV_IsFrontFace comes from the rasteriser and no vertex stage here writes it. Its mixed case
    // also shows that semantics are compared in upper case.
    const char* const PIXEL_FRONT_FACE = "float4 main(float2 uv : TEXCOORD1, bool front : SV_IsFrontFace) : SV_TARGET\n"
                                         "{ return float4(uv, front ? 1.0 : 0.0, 1.0); }\n";
    // COLOR1 is not among the semantics a pixel stage may write.
    const char* const PIXEL_USER_OUTPUT = "float4 main(float2 uv : TEXCOORD1) : COLOR1 { return float4(uv, 0.0, 1.0); }\n";

    class StageSignaturesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folder has to exist before compiled() writes into it, because an output file
            // stream does not create directories.
            folder = qvTestSupport::processTemporaryFolder("qvHlslCheckTests");
            std::filesystem::create_directories(folder);
        }
        void TearDown() override { std::filesystem::remove_all(folder); }

        // The stage compiled as the check compiles it; fails the test when glslang's verdict is not the one
        // expected.
        StageCompile compiled(const char* text, const char* stage, const char* entry = "main", bool passes = true)
        {
            StageCompile compile;
            // The running number keeps the files of one test apart: "0.vert.hlsl", then
            // "1.frag.hlsl". It starts at 0 again in each test, as googletest makes a new fixture
            // object for each.
            compile.file = (folder / (std::to_string(count++) + "." + stage + ".hlsl")).string();
            compile.stage = stage;
            compile.entry = entry;
            // The temporary stream is closed at the end of this statement, so the text is complete
            // on disk before glslang reads it.
            std::ofstream(compile.file) << text;
            std::vector<StageCompile> one = {compile};
            // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value
            // and this method has to return one.
            EXPECT_TRUE(runGlslang("glslangValidator", one, 1));
            EXPECT_EQ(one[0].passed, passes) << one[0].output;
            // The verdict and output are in the list's element; the local compile was only copied
            // into it.
            return one[0];
        }

        // The module is read from beside its source, as in "0.vert.hlsl.spv", so this works only
        // until TearDown removes the folder.
        static StageSignature signatureOf(const StageCompile& compile) { return readStageSignature(compile.file + ".spv"); }

        std::filesystem::path folder;
        unsigned int count = 0;
    };

    TEST_F(StageSignaturesTest, APixelInputTheVertexStageDoesNotWriteAsItIsReadIsReported)
    {
        // Each refused stage breaks one rule alone: the index, the number of components or their
        // kind.
        const struct
        {
            const char* pixel;
            const char* missing;  // null: the stages link
        } cases[] = {
            {PIXEL_READING_UV, nullptr},
            {PIXEL_FRONT_FACE, nullptr},
            {PIXEL_READING_TEXCOORD0, "TEXCOORD (2 f)"},
            {PIXEL_READING_WIDER, "TEXCOORD1 (3 f)"},
            {PIXEL_READING_INT, "TEXCOORD1 (2 i)"},
        };
        const StageSignature vertex = signatureOf(compiled(VERTEX, "vert"));
        // An unread signature has no outputs, and every comparison below would fail for the wrong
        // reason.
        ASSERT_TRUE(vertex.read);
        for (const auto& entry : cases)
        {
            const StageSignature pixel = signatureOf(compiled(entry.pixel, "frag"));
            // Without this, an unread pixel signature would have no inputs and would count as
            // linked.
            ASSERT_TRUE(pixel.read) << entry.pixel;
            const std::string problem = compareStages(vertex, pixel);
            if (entry.missing == nullptr)
                EXPECT_EQ(problem, "") << entry.pixel;
            else
                EXPECT_EQ(problem, std::string("inputs not written by the stage before: ") + entry.missing) << entry.pixel;
        }
    }

    TEST_F(StageSignaturesTest, TheRasterisedPositionAndThePixelStagesOutputsAreChecked)
    {
        // Each rule is tried on a stage it has to accept and on one it has to refuse, so a check
        // that gives the same answer to everything fails.
        EXPECT_EQ(checkRasterOutputs(signatureOf(compiled(VERTEX, "vert"))), "");
        EXPECT_EQ(checkRasterOutputs(signatureOf(compiled(VERTEX_WITHOUT_POSITION, "vert"))),
                  "the stage before the pixel stage writes no SV_POSITION");
        EXPECT_EQ(checkPixelOutputs(signatureOf(compiled(PIXEL_READING_UV, "frag"))), "");
        EXPECT_EQ(checkPixelOutputs(signatureOf(compiled(PIXEL_USER_OUTPUT, "frag"))),
                  "pixel outputs that are no render target or depth: COLOR1 (4 f)");
    }

    // glslang itself takes a Sample outside the pixel stage for a SampleLevel at mip 0.
    TEST_F(StageSignaturesTest, ImplicitDerivativesOutsideThePixelStageAreReportedWhereverGlslangHidesThem)
    {
        const struct
        {
            const char* text;
            bool refused;
        } cases[] = {{VERTEX_SAMPLING, true}, {VERTEX_DDX, true}, {VERTEX_SAMPLING_LEVEL, false}, {VERTEX, false}};
        for (const auto& entry : cases)
        {
            // All four texts have to compile: glslang accepts even the refused ones, and the
            // refusal comes from checkDerivatives alone.
            const StageCompile compile = compiled(entry.text, "vert");
            // The compile's output is passed as the tree, so a Sample the module no longer shows
            // can still be found in it.
            EXPECT_EQ(checkDerivatives("vert", signatureOf(compile), compile.output).empty(), !entry.refused) << entry.text;
        }
        // The same kind of Sample that is refused in a vertex stage has to pass here.
        const StageCompile pixel = compiled("Texture2D t : register(t0); SamplerState s : register(s0);\n"
                                            "float4 main(float2 uv : TEXCOORD) : SV_TARGET { return t.Sample(s, uv); }\n",
                                            "frag");
        EXPECT_EQ(checkDerivatives("frag", signatureOf(pixel), pixel.output), "");
    }

    // An exception covers the construct glslang lacks, in its program, and nothing else there.
    TEST_F(StageSignaturesTest, AListedExceptionCoversOnlyItsConstructInItsProgram)
    {
        // Valid for Direct3D, but glslang refuses its acceleration structure, so the compile is
        // expected to fail.
        const char* const library = "struct P { float4 c; };\n"
                                    "RaytracingAccelerationStructure scene : register(t0);\n"
                                    "[shader(\"miss\")]\nvoid miss(inout P p) { p.c = float4(0, 0, 0, 1); }\n";
        // Fails for an ordinary error, an unknown name, which an exception must not hide.
        const char* const undefinedSymbol = "struct P { float4 c; };\n"
                                            "[shader(\"miss\")]\nvoid miss(inout P p) { p.c = unknownColour; }\n";
        const StageCompile refused = compiled(library, "rmiss", "miss", false);
        const StageCompile faulty = compiled(undefinedSymbol, "rmiss", "miss", false);
        // Three lookups fix the limits: the right program with the listed construct is covered,
        // the same output under another program's name is not, and another error in the right
        // program is not.
        EXPECT_NE(findListedException("editor defaults: raytracing", "rmiss", refused.output, refused.file), nullptr)
            << refused.output;
        EXPECT_EQ(findListedException("another program", "rmiss", refused.output, refused.file), nullptr);
        EXPECT_EQ(findListedException("editor defaults: raytracing", "rmiss", faulty.output, faulty.file), nullptr)
            << faulty.output;
    }
}
