/*
 * Checks how GLSL sources become a linked GL program: the text put in front of each stage, the
 * compile and link steps, and what is kept or deleted when one of them fails. The recording driver
 * stands in for GL, and a test decides the outcome by setting the status values it answers before
 * calling load() or compileSources(). Sources come from memory or from stage files. After a
 * success the program exposes its GL name, input semantics and attribute locations; after a
 * failure it exposes a compilation result, and the messages go to the log.
 */
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlslPrelude.h>

#include <testSupport/EngineText.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/TemporaryWorkingFolder.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;
using qvTestSupport::textOf;

namespace
{

    ProgramSourcesHolder sources(const char* vertex, const char* pixel)
    {
        ProgramSourcesHolder holder;
        holder.setVertexMemory(vertex);
        holder.setPixelMemory(pixel);
        return holder;
    }
}

TEST(GlslPrelude, PiecesHaveTheirFixedSizesAndLines)
{
    // The sizes are exact, so any edit to the prelude text, even of white space, has to be matched
    // here.
    EXPECT_EQ(GLSL_VERSION_HEADER.getSize(), 120u);
    EXPECT_EQ(GLSL_PORTABLE_MACROS.getSize(), 1933u);
    EXPECT_EQ(GLSL_BLOCK.getSize(), 334u);
    // With a start position of 0, rfind looks at the beginning alone, so this demands that the
    // version line comes first. GLSL allows nothing but white space and comments before it.
    EXPECT_EQ(textOf(GLSL_VERSION_HEADER).rfind("#version 330\n", 0), 0u);
    const std::string macros = textOf(GLSL_PORTABLE_MACROS);
    const char* const lines[] = {
        "\t#define qvFloat4 vec4\n",
        "\t#define qvTexture2dDecl(name, slot) layout(binding = slot) uniform sampler2D name\n",
        "\t#define qvConstantBufferDecl(name, slot) layout(binding = slot, std140) uniform name\n",
        "\t#define qvSampleCompareLevelZero(t, s, u, v) textureLod(t, vec3(u, v), 0)\n",
        "\t#define qvLessThan(a, b) lessThan(a, b)\n"};
    for (const char* line : lines)
        EXPECT_NE(macros.find(line), std::string::npos) << line;
    // The space after qvFloat2 keeps the search from stopping at a longer name that begins the
    // same way.
    EXPECT_LT(macros.find("qvBool2"), macros.find("qvFloat2 "));
    EXPECT_NE(textOf(GLSL_BLOCK).find("\t#define QV_GLSL\n"), std::string::npos);
}

TEST(GlslStages, FivePiecesInOrderWithTheDefineLines)
{
    RecordingGl rec;
    // The recorder answers status queries from this table, so this entry makes each compile
    // succeed.
    rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
    ProgramSourcesHolder holder;
    holder.addDefineMacroVertex("LIGHTS", "4");
    // A macro without a value still gets its line, with the separating space left in: "#define
    // SHADOWS " and a line break.
    holder.addDefineMacroVertex("SHADOWS", "");
    GLuint shader = 0;
    // Without the portable macros the second piece becomes an empty string but is not left out, so
    // the stage's own source is the fifth piece either way.
    for (bool cross : {true, false})
    {
        rec.shaderSourcePieces.clear();
        EXPECT_TRUE(
            compileGlslStage("void main() {}", holder.getDefineMacrosVertex(), GL_VERTEX_SHADER, shader, cross));
        ASSERT_EQ(rec.shaderSourcePieces.size(), 1u);
        const std::vector<std::string> expected = {textOf(GLSL_VERSION_HEADER),
                                                   cross ? textOf(GLSL_PORTABLE_MACROS) : "", textOf(GLSL_BLOCK),
                                                   "#define LIGHTS 4\n#define SHADOWS \n", "void main() {}"};
        EXPECT_EQ(rec.shaderSourcePieces[0], expected);
    }
    EXPECT_NE(shader, 0u);
    EXPECT_TRUE(rec.called(RecordingGl::text("glCreateShader", GL_VERTEX_SHADER)));

    // The same call must now report failure, this time for a fragment stage without any macros.
    rec.integers[GL_COMPILE_STATUS] = GL_FALSE;
    EXPECT_FALSE(compileGlslStage("x", holder.getDefineMacrosPixel(), GL_FRAGMENT_SHADER, shader, false));
}

TEST(GlesPrograms, AnEmptyStageFailsBeforeAnyGlCall)
{
    RecordingGl rec;
    qvTestSupport::GraphicsLogCapture log;
    GlesProgram program;
    program.setResourceName("prog");
    program.setFromMemory(sources("void main() {}", ""));
    EXPECT_FALSE(program.load());
    // The sources are checked before anything is created, so a failure here leaves no GL object to
    // clean up.
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(program.getLoadState(), UNLOADED);
    const ProgramCompilationResult& result = program.getLastCompilationResult();
    EXPECT_FALSE(result.getSuccess());
    EXPECT_EQ(result.getStage(), VERTEX_SHADER);
    const std::string message =
        "Cannot proceed with compilation of program 'prog' as one stage source memory is empty. The program "
        "needs both vertex and pixel stage to be available. Aborting.";
    EXPECT_EQ(textOf(result.getErrorMessage()), message);
    // A failure is logged as three entries in a fixed order: a heading, the stage, and then the
    // same message that the result carries.
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "Shader program failure. Error from the shader compilation try :");
    EXPECT_EQ(log.entries[1].message, "In vertex stage :");
    EXPECT_EQ(log.entries[2].message, message);
    EXPECT_EQ(log.entries[2].source, "GlesProgram");
}

TEST(GlesPrograms, StageAndLinkFailuresCarryTheInfoLogAndDeleteTheirObjects)
{
    struct Case
    {
        GLint compile;
        GLint link;
        std::string message;
        SHADER_TYPE stage;
    };
    // The first row stops at the vertex stage. In the second both stages compile and the link
    // fails, which is still reported with VERTEX_SHADER as its stage. The driver's info log
    // follows directly after the colon of the message.
    const Case cases[] = {
        {GL_FALSE, GL_TRUE, "Error while trying to load program 'prog' in vertex compilation stage :0:1(1): error",
         VERTEX_SHADER},
        {GL_TRUE, GL_FALSE, "Error while trying to load program 'prog' during linking :0:1(1): error", VERTEX_SHADER},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case, so that the create and delete counts below cover one
        // attempt.
        RecordingGl rec;
        qvTestSupport::GraphicsLogCapture log;
        rec.integers[GL_COMPILE_STATUS] = c.compile;
        rec.integers[GL_LINK_STATUS] = c.link;
        rec.infoLog = "0:1(1): error";
        GlesProgram program;
        program.setResourceName("prog");
        program.setFromMemory(sources("v", "p"));
        EXPECT_FALSE(program.load());
        EXPECT_EQ(textOf(program.getLastCompilationResult().getErrorMessage()), c.message);
        EXPECT_EQ(program.getLastCompilationResult().getStage(), c.stage);
        EXPECT_EQ(program.getGlName(), 0u);
        // Every object the attempt made is gone again.
        EXPECT_EQ(rec.callsOf("glDeleteShader").size(), rec.callsOf("glCreateShader").size());
        // Comparing the two counts also fits an attempt that ended before a program was created,
        // where both are 0.
        EXPECT_EQ(rec.callsOf("glDeleteProgram").size(), rec.callsOf("glCreateProgram").size());
    }
}

TEST(GlesPrograms, PixelStageFailureNamesThePixelStage)
{
    RecordingGl rec;
    qvTestSupport::GraphicsLogCapture log;
    // The vertex stage compiles, the pixel stage does not.
    rec.behaviour.glGetShaderiv = [](GLuint shader, GLenum, GLint* status) {
        *status = shader == 1 ? GL_TRUE : GL_FALSE;
    };
    rec.infoLog = "bad";
    GlesProgram program;
    program.setResourceName("prog");
    program.setFromMemory(sources("v", "p"));
    EXPECT_FALSE(program.load());
    EXPECT_EQ(textOf(program.getLastCompilationResult().getErrorMessage()),
              "Error while trying to load program 'prog' in pixel stage :bad");
    EXPECT_EQ(program.getLastCompilationResult().getStage(), PIXEL_SHADER);
    EXPECT_EQ(log.entries[1].message, "In pixel stage :");
    // A failed stage ends the attempt before linking, so there is no program object to delete.
    EXPECT_TRUE(rec.callsOf("glCreateProgram").empty());
}

TEST(GlesPrograms, LinkedProgramReadsItsInputsAndAFailedRecompileKeepsIt)
{
    RecordingGl rec;
    rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
    rec.integers[GL_LINK_STATUS] = GL_TRUE;
    // gl_VertexID is a GLSL built-in and must be left out of the inputs. The bare "gl_" is an edge
    // case that is kept.
    rec.activeAttributes = {"WORLD_MATRIX", "gl_VertexID", "POSITION", "gl_"};
    rec.integers[GL_ACTIVE_ATTRIBUTES] = 4;
    GlesProgram program;
    program.setFromMemory(sources("v", "p"));
    ASSERT_TRUE(program.load());
    EXPECT_EQ(program.getLoadState(), LOADED);
    const GLuint linked = program.getGlName();
    ASSERT_NE(linked, 0u);
    ASSERT_EQ(program.getInputSemantics().getSize(), 3u);
    EXPECT_EQ(program.getInputSemantics()[0]._semanticName, "WORLD_MATRIX");
    EXPECT_EQ(program.getInputSemantics()[1]._semanticName, "POSITION");
    EXPECT_EQ(program.getInputSemantics()[2]._semanticName, "gl_");
    // Locations are those of the attributes, not positions in the filtered list: leaving out
    // gl_VertexID leaves a gap at 1.
    EXPECT_EQ(program.getAttributeLocations(), (std::vector<GLint>{0, 2, 3}));
    // The new program is made current during the load and released again with 0, in that order.
    EXPECT_LT(rec.indexOf(RecordingGl::text("glUseProgram", linked)),
              rec.indexOf(RecordingGl::text("glUseProgram", 0)));
    EXPECT_FALSE(rec.called(RecordingGl::text("glDeleteProgram", linked)));

    qvTestSupport::GraphicsLogCapture log;
    // The stages still compile but the link fails, so a second program object was made and dropped
    // while the first stays in use. Drawing can therefore go on after a bad edit to a shader.
    rec.integers[GL_LINK_STATUS] = GL_FALSE;
    EXPECT_FALSE(program.load());
    EXPECT_EQ(program.getGlName(), linked);
    EXPECT_FALSE(rec.called(RecordingGl::text("glDeleteProgram", linked)));

    rec.integers[GL_LINK_STATUS] = GL_TRUE;
    ASSERT_TRUE(program.load());
    // The old program is deleted once its replacement has linked, not before. The names must
    // differ, as both objects exist for a moment.
    EXPECT_NE(program.getGlName(), linked);
    EXPECT_TRUE(rec.called(RecordingGl::text("glDeleteProgram", linked)));

    program.unload();
    EXPECT_EQ(program.getGlName(), 0u);
    EXPECT_EQ(program.getLoadState(), UNLOADED);
    // Unloading gives up the GL object but keeps the input semantics read from it.
    EXPECT_EQ(program.getInputSemantics().getSize(), 3u);
}

TEST(GlesPrograms, GivenSourcesThatLinkGiveTheirInputsWithoutBecomingTheHeldOnes)
{
    RecordingGl rec;
    rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
    rec.integers[GL_LINK_STATUS] = GL_TRUE;
    rec.activeAttributes = {"POSITION", "TEXCOORD"};
    rec.integers[GL_ACTIVE_ATTRIBUTES] = 2;
    GlesProgram program;
    // Compiles sources passed as an argument, without setFromMemory or load(). The inputs are read
    // from the linked result, yet the program's own stored sources stay empty, as the last check
    // shows.
    ASSERT_TRUE(program.compileSources(sources("v", "p")));
    ASSERT_EQ(program.getInputSemantics().getSize(), 2u);
    EXPECT_EQ(program.getInputSemantics()[1]._semanticName, "TEXCOORD");
    EXPECT_EQ(program.getAttributeLocations(), (std::vector<GLint>{0, 1}));
    EXPECT_TRUE(program.getMemory()->getVertexMemory().empty());
}

TEST(GlesPrograms, AFileProgramCompilesItsGlslStageFiles)
{
    const char* const vertex = "in vec4 POSITION;\nvoid main() { gl_Position = POSITION; }\n";
    const char* const pixel = "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    qvTestSupport::TemporaryWorkingFolder folder("qvGlesProgramFiles");
    folder.write("shaders/vertexShader.glsl", vertex);
    folder.write("shaders/pixelShader.glsl", pixel);
    // A decoy beside the real stage file: the program must choose by its own extension, glsl.
    folder.write("shaders/vertexShader.hlsl", "not this one");
    RecordingGl rec;
    rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
    rec.integers[GL_LINK_STATUS] = GL_TRUE;
    GlesProgram program;
    EXPECT_EQ(textOf(program.getFileExtension()), "glsl");
    program.setResourceName("filed");
    // The path is relative, so it depends on the temporary folder being the working folder for as
    // long as the program loads.
    program.setFromFiles("shaders");
    ASSERT_TRUE(program.load()) << textOf(program.getLastCompilationResult().getErrorMessage());
    EXPECT_EQ(program.getLoadState(), LOADED);
    EXPECT_EQ(program.getType(), PROGRAM_PIPELINE);
    EXPECT_TRUE(program.isFromFile());
    EXPECT_NE(program.getGlName(), 0u);
    // One list of pieces for each stage, vertex first. Index 4 is the stage's own source, after
    // the four pieces put in front of it, and must match the file's text exactly.
    ASSERT_EQ(rec.shaderSourcePieces.size(), 2u);
    EXPECT_EQ(rec.shaderSourcePieces[0][4], vertex);
    EXPECT_EQ(rec.shaderSourcePieces[1][4], pixel);
    EXPECT_TRUE(rec.called(RecordingGl::text("glCreateShader", GL_FRAGMENT_SHADER)));
}
