/*
 * Exercises programs made by the program manager, from giving them sources to compiling,
 * unloading, exporting and importing them. Stage texts are written as one string with bars between
 * the stages, which one helper turns into a holder and another turns back, so expected results can
 * be compared as plain text. Sources are first classified and stored, and a later load compiles
 * what is held or reads it from a folder. The null graphics journal and the captured log show
 * which calls and messages this caused.
 */
#include "DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/ProgramManager.h>

#include <testSupport/TemporaryWorkingFolder.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvTestSupport::NullGraphicsJournal;
using qvTestSupport::NullProgram;
using qvTestSupport::textOf;

namespace
{
    // Follows the program's name in the refusal message and is compared in full, so a change to
    // the wording or line breaks of that message must be repeated here.
    const char* const INVALID_MESSAGE_TAIL = ". Needs either :\n"
                                             "- Compute shader (Compute Program)\n"
                                             "- Vertex and Geometry Shader (Geometry Program)\n"
                                             "- Vertex and Pixel Shader (Pipeline Program)\n"
                                             "- Raytrace Shader (Raytracing Program)\n";

    // The seven stage texts of a holder, in the order of SHADER_TYPE.
    std::string stagesOf(const ProgramSourcesHolder& holder)
    {
        // The position in this array is the position in the joined text, so a vertex and pixel
        // program reads "v||||p||".
        const qvMemory::StringView texts[] = {holder.getVertexMemory(),    holder.getHullMemory(),
                                              holder.getDomainMemory(),    holder.getGeometryMemory(),
                                              holder.getPixelMemory(),     holder.getComputeMemory(),
                                              holder.getRaytracingMemory()};
        // The first text is added without a bar, so seven texts always give six bars and a holder
        // without texts gives "||||||".
        std::string joined = textOf(texts[0]);
        for (size_t i = 1; i < 7; ++i)
            joined += "|" + textOf(texts[i]);
        return joined;
    }

    // Sources from a "v|h|d|g|p|c|r" text, each non-empty piece a stage.
    ProgramSourcesHolder holderOf(const std::string& stages)
    {
        // The setters stand in the same order as the getters in stagesOf; if the two orders
        // differed, a text would come back under another stage.
        void (ProgramSourcesHolder::*setters[])(const qvMemory::StringView&) = {
            &ProgramSourcesHolder::setVertexMemory,    &ProgramSourcesHolder::setHullMemory,
            &ProgramSourcesHolder::setDomainMemory,    &ProgramSourcesHolder::setGeometryMemory,
            &ProgramSourcesHolder::setPixelMemory,     &ProgramSourcesHolder::setComputeMemory,
            &ProgramSourcesHolder::setRaytracingMemory};
        ProgramSourcesHolder holder;
        size_t start = 0;
        for (auto setter : setters)
        {
            // For "v||||p||" the first bar is at 1, giving "v" and a next start of 2. The starts
            // 2, 3 and 4 each find a bar at once and give empty pieces, then 5 gives "p".
            const size_t end = stages.find('|', start);
            const std::string text = stages.substr(start, end == std::string::npos ? std::string::npos : end - start);
            (holder.*setter)(text.c_str());
            // After the last piece the start stays at the text's length, where substr still
            // returns an empty string, so a text with too few bars leaves the remaining stages
            // empty instead of throwing.
            start = end == std::string::npos ? stages.size() : end + 1;
        }
        return holder;
    }

    class Programs : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // Asking again for a name returns the program already registered, so tests can call this
        // repeatedly instead of keeping the pointer. The cast relies on the manager creating
        // NullProgram objects under this fixture.
        NullProgram* make(const char* name)
        {
            return static_cast<NullProgram*>(ProgramManager::getInstanceRef().createOrRetrieve(name));
        }
    };

    TEST_F(Programs, SourcesAreClassifiedAndTheUnusedStagesEmptied)
    {
        struct Case
        {
            const char* given;
            PROGRAM_TYPE type;
            const char* kept;
        };
        // The rows fix the precedence: raytracing wins over compute, compute over vertex with
        // pixel, and a vertex text without pixel makes a geometry program. That is why "v|h|d||||"
        // loses its hull and domain texts, while the same stages stay once a pixel text is
        // present.
        const Case cases[] = {
            {"v|h|d|g|p|c|r", PROGRAM_RAYTRACING, "||||||r"}, {"v||||p|c|", PROGRAM_COMPUTE, "|||||c|"},
            {"|||||c|", PROGRAM_COMPUTE, "|||||c|"},          {"v|h|d|g|p||", PROGRAM_PIPELINE, "v|h|d|g|p||"},
            {"v||||p||", PROGRAM_PIPELINE, "v||||p||"},       {"v|||g|||", PROGRAM_GEOMETRY, "v|||g|||"},
            {"v|h|d||||", PROGRAM_GEOMETRY, "v||||||"},       {"v||||||", PROGRAM_GEOMETRY, "v||||||"},
        };
        for (const Case& c : cases)
        {
            // The source text doubles as the program's name, so each row works on a program of its
            // own.
            NullProgram* program = make(c.given);
            ProgramSourcesHolder given = holderOf(c.given);
            given.addDefineMacroVertex("V", "1");
            given.addDefineMacroPixel("P", "");
            given.addDefineMacroRaytracing("R", "2");
            program->setFromMemory(given);
            EXPECT_EQ(program->getType(), c.type) << c.given;
            EXPECT_EQ(stagesOf(*program->getMemory()), c.kept) << c.given;
            // Defines outlive the stages the type drops.
            EXPECT_EQ(program->getMemory()->getDefineMacrosVertex().getSize(), 1u) << c.given;
            // This holds even in the rows whose pixel text was emptied or never given.
            EXPECT_EQ(program->getMemory()->getDefineMacrosPixel().getSize(), 1u) << c.given;
            EXPECT_EQ(program->getMemory()->getDefineMacrosRaytracing()[0]._value, "2") << c.given;
            EXPECT_TRUE(program->isFromMemory());
            EXPECT_FALSE(program->isFromFile());
        }
    }

    TEST_F(Programs, SourcesWithoutVertexComputeOrRaytracingStageAreRefused)
    {
        NullProgram* program = make("lonely");
        // Valid sources go in first, so that each refusal can be seen to leave the type and texts
        // as they were.
        program->setFromMemory(holderOf("v||||p||"));
        for (const char* given : {"||||p||", "|h|d|g|p||", "||||||"})
        {
            // Clearing the log for each input lets the size check prove that one refusal writes
            // exactly one message.
            log.entries.clear();
            program->setFromMemory(holderOf(given));
            ASSERT_EQ(log.entries.size(), 1u) << given;
            EXPECT_EQ(log.entries[0].message, std::string("Shader memory invalid for : lonely") + INVALID_MESSAGE_TAIL);
            EXPECT_EQ(log.entries[0].source, "Program");
            EXPECT_EQ(program->getType(), PROGRAM_PIPELINE) << given;
            EXPECT_EQ(stagesOf(*program->getMemory()), "v||||p||") << given;
            EXPECT_TRUE(program->isFromMemory());
        }
    }

    TEST_F(Programs, LoadCompilesTheHeldSourcesAndAFailureKeepsTheCompiledOnes)
    {
        NullProgram* program = make("lit");
        // With no sources held, load fails before any compile is attempted, so neither the journal
        // nor the last result gets an entry.
        EXPECT_FALSE(program->load());
        EXPECT_FALSE(NullGraphicsJournal::instance().contains("compile PROGRAM lit"));
        EXPECT_TRUE(program->getLastCompilationResult().getErrorMessage().empty());

        program->setFromMemory(holderOf("vs||||ps||"));
        ASSERT_TRUE(program->load());
        EXPECT_EQ(program->getLoadState(), LOADED);
        EXPECT_EQ(stagesOf(program->compiled), "vs||||ps||");
        EXPECT_TRUE(program->getLastCompilationResult().getSuccess());

        // The #error line makes the null compiler fail in the stage that contains it. The reported
        // message is the rest of that line, so "more" on the next line is not part of it.
        program->setFromMemory(holderOf("vs2||||ps2\n#error missing semicolon\nmore||"));
        EXPECT_FALSE(program->load());
        // The state stays LOADED because the program compiled earlier is still in place and usable
        // after the failed attempt.
        EXPECT_EQ(program->getLoadState(), LOADED);
        EXPECT_EQ(stagesOf(program->compiled), "vs||||ps||");
        const ProgramCompilationResult& result = program->getLastCompilationResult();
        EXPECT_FALSE(result.getSuccess());
        EXPECT_EQ(result.getStage(), PIXEL_SHADER);
        EXPECT_EQ(result.getErrorMessage(), "Program 'lit' failed in pixel stage : missing semicolon");
        EXPECT_TRUE(log.contains("Program 'lit' failed in pixel stage : missing semicolon", "NullProgram"));
        // The failed compile is counted too, but the first load without sources is not, which
        // gives 2.
        EXPECT_EQ(NullGraphicsJournal::instance().count("compile PROGRAM lit"), 2u);

        // Compiling other sources leaves the held ones alone.
        ASSERT_TRUE(program->compileSources(holderOf("||||||rt")));
        EXPECT_EQ(stagesOf(program->compiled), "||||||rt");
        EXPECT_EQ(stagesOf(*program->getMemory()), "vs2||||ps2\n#error missing semicolon\nmore||");

        // Unloading empties the compiled sources as well as resetting the state.
        program->unload();
        EXPECT_EQ(program->getLoadState(), UNLOADED);
        EXPECT_EQ(stagesOf(program->compiled), "||||||");
    }

    TEST_F(Programs, DefinesAreReplacedAndTheTextsKept)
    {
        NullProgram* program = make("defined");
        program->setFromMemory(holderOf("v||||p||"));
        ProgramSourcesHolder defines;
        defines.addDefineMacroCompute("GROUP", "64");
        defines.addDefineMacroCompute("FAST", "");
        // This text must not reach the program, since setDefines takes the macro lists and nothing
        // else from the holder.
        defines.setVertexMemory("ignored");
        program->setDefines(defines);
        EXPECT_EQ(stagesOf(*program->getMemory()), "v||||p||");
        ASSERT_EQ(program->getMemory()->getDefineMacrosCompute().getSize(), 2u);
        EXPECT_EQ(program->getMemory()->getDefineMacrosCompute()[1]._name, "FAST");
        // An empty holder removes both compute defines, so setDefines replaces the lists and does
        // not add to them.
        program->setDefines(ProgramSourcesHolder());
        EXPECT_EQ(program->getMemory()->getDefineMacroMaxNumber(), 0u);
    }

    TEST_F(Programs, IdsRunOnAndAreNeverGivenTwice)
    {
        ProgramManager& programs = ProgramManager::getInstanceRef();
        // Later ids are compared with this one, so the test does not depend on where the counter
        // starts.
        const unsigned int first = make("first")->getId();
        EXPECT_EQ(make("second")->getId(), first + 1);
        EXPECT_EQ(make("first")->getId(), first);
        // Erasing a program does not free its id. If first had 5, second has 6, third gets 7 and
        // the recreated first gets 8.
        programs.erase("first");
        EXPECT_EQ(make("third")->getId(), first + 2);
        EXPECT_EQ(make("first")->getId(), first + 3);
        EXPECT_EQ(programs.get("second")->getResourceTypeName(), PROGRAM);
        EXPECT_EQ(programs.get("second")->getResourceName(), "second");
    }

    TEST_F(Programs, TheManagerUnloadsItsProgramsBeforeDeletingThem)
    {
        make("a")->setFromMemory(holderOf("|||||c|"));
        ASSERT_TRUE(make("a")->load());
        make("b");
        // The reset drops the entries from creating and loading, so the counts below come from
        // kill alone.
        NullGraphicsJournal::instance().reset();
        // Program b was never loaded and still gets one unload call, the same as a, which was.
        ProgramManager::kill();
        EXPECT_EQ(NullGraphicsJournal::instance().count("unload PROGRAM a"), 1u);
        EXPECT_EQ(NullGraphicsJournal::instance().count("unload PROGRAM b"), 1u);
    }

    TEST_F(Programs, FolderTextsEndInOneSlash)
    {
        NullProgram* program = make("files");
        program->setFromMemory(holderOf("v||||p||"));
        for (const char* folder : {"shaders/lit", "shaders/lit/"})
        {
            // The origin changes from memory to file here already, before any load has looked at
            // the folder.
            program->setFromFiles(folder);
            EXPECT_EQ(program->getResourcePath(), "shaders/lit/") << folder;
            EXPECT_TRUE(program->isFromFile());
            EXPECT_FALSE(program->isFromMemory());
        }
        // An empty folder still gets its slash, so the path becomes "/" and not an empty text.
        program->setFromFiles("");
        EXPECT_EQ(program->getResourcePath(), "/");
    }

    // Programs read from stage files in a fresh working folder.
    class ProgramFiles : public Programs
    {
    protected:
        // Puts files into the "lit" subfolder, the one the tests pass to setFromFiles relative to
        // the working folder.
        void write(const std::string& name, const std::string& text) { folder.write("lit/" + name, text); }

        // GoogleTest builds a new fixture object for each test, so the files of one test are not
        // there for the next.
        qvTestSupport::TemporaryWorkingFolder folder{"qvGraphicsPrograms"};
    };

    TEST_F(ProgramFiles, EveryStageFileIsReadUnderTheFolderWithTheExtension)
    {
        struct Case
        {
            std::vector<std::string> files;
            PROGRAM_TYPE type;
            const char* compiled;
        };
        const Case cases[] = {
            {{"vertexShader", "hullShader", "domainShader", "geometryShader", "pixelShader"},
             PROGRAM_PIPELINE,
             "vertexShader|hullShader|domainShader|geometryShader|pixelShader||"},
            {{"computeShader"}, PROGRAM_COMPUTE, "|||||computeShader|"},
            {{"raytracingShader"}, PROGRAM_RAYTRACING, "||||||raytracingShader"},
        };
        for (const Case& c : cases)
        {
            // Each case starts without the files of the case before, so the result comes from the
            // listed stages alone.
            folder.remove("lit");
            for (const std::string& stage : c.files)
            {
                // The content is the stage's own name, so the compiled text shows which file ended
                // up in which stage.
                write(stage + ".hlsl", stage);
                // Other extensions are not the program's.
                write(stage + ".glsl", "wrong");
            }
            NullProgram* program = make(c.compiled);
            ProgramSourcesHolder defines;
            defines.addDefineMacroVertex("LIGHTS", "4");
            // The defines are given before the folder and must survive both setFromFiles and the
            // reading of the stage files.
            program->setDefines(defines);
            program->setFromFiles("lit");
            ASSERT_TRUE(program->load()) << c.compiled;
            EXPECT_EQ(program->getType(), c.type);
            EXPECT_EQ(stagesOf(program->compiled), c.compiled);
            EXPECT_EQ(program->compiled.getDefineMacrosVertex()[0]._name, "LIGHTS");
            EXPECT_TRUE(program->isFromFile());
            EXPECT_FALSE(program->isFromMemory());
        }
    }

    TEST_F(ProgramFiles, FilesAreReadOnceAfterEachSetFromFiles)
    {
        write("vertexShader.hlsl", "v1");
        write("pixelShader.hlsl", "p1");
        NullProgram* program = make("lit");
        program->setFromFiles("lit/");
        ASSERT_TRUE(program->load());
        // The second load must not notice this change, because the texts read by the first load
        // are still held.
        write("vertexShader.hlsl", "v2");
        ASSERT_TRUE(program->load());
        EXPECT_EQ(stagesOf(program->compiled), "v1||||p1||");
        // Naming a folder again, even the same one, makes the next load read the files anew, and
        // "v2" appears.
        program->setFromFiles("lit");
        ASSERT_TRUE(program->load());
        EXPECT_EQ(stagesOf(program->compiled), "v2||||p1||");
    }

    TEST_F(ProgramFiles, AFolderWithoutAUsableStageFailsInsteadOfCompilingTheEarlierSources)
    {
        NullProgram* program = make("moved");
        // These sources would compile, so a load that fell back on them would succeed and hide the
        // unusable folder.
        program->setFromMemory(holderOf("old||||old||"));
        program->setFromFiles("lit");
        // A pixel file without a vertex file matches none of the program types, so the load is
        // refused before the compiler is called.
        write("pixelShader.hlsl", "p");
        EXPECT_FALSE(program->load());
        EXPECT_TRUE(log.contains(std::string("Shader memory invalid for : moved") + INVALID_MESSAGE_TAIL, "Program"));
        EXPECT_FALSE(NullGraphicsJournal::instance().contains("compile PROGRAM moved"));
        EXPECT_EQ(program->getLoadState(), UNLOADED);

        // The files are looked at again at the next load.
        write("vertexShader.hlsl", "v");
        // No second setFromFiles is needed: a failed read does not count as done, so adding the
        // vertex file is enough.
        ASSERT_TRUE(program->load());
        EXPECT_EQ(stagesOf(program->compiled), "v||||p||");
    }

    TEST_F(Programs, DeclarationsRoundTrip)
    {
        NullProgram* original = make("original");
        original->setFromFiles("shaders/lit");
        original->setActivateCrossCompilerDefines(true);
        original->setProfile(PROFILE_SM_5_1);
        ProgramSourcesHolder defines;
        // The defines are added with the stages mixed, to tell the order of adding apart from the
        // order of writing.
        defines.addDefineMacroPixel("LIGHTS", "4");
        defines.addDefineMacroVertex("SKINNED", "");
        defines.addDefineMacroRaytracing("BOUNCES", "2");
        defines.addDefineMacroVertex("BONES", "64");
        original->setDefines(defines);
        EXPECT_EQ(keysOf(*original), "name folder activateCrossCompilerDefines profile defines");

        qvExport::Node node;
        original->exportClassToTree(&node);
        qvExport::Node* written = node.getMemberValue("defines");
        ASSERT_EQ(written->getArraySize(), 4u);
        // Export goes stage by stage and keeps the order of adding within a stage. BONES, added
        // last, therefore follows SKINNED and comes before LIGHTS.
        const char* const order[][3] = {{"SKINNED", "", "vertex"},
                                        {"BONES", "64", "vertex"},
                                        {"LIGHTS", "4", "pixel"},
                                        {"BOUNCES", "2", "raytracing"}};
        for (unsigned int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(textOf(written->getArrayElement(i)->getMemberValue("name")->getValueAsString()), order[i][0]);
            EXPECT_EQ(textOf(written->getArrayElement(i)->getMemberValue("value")->getValueAsString()), order[i][1]);
            EXPECT_EQ(textOf(written->getArrayElement(i)->getMemberValue("shaderStage")->getValueAsString()),
                      order[i][2]);
        }

        NullProgram* copy = make("copy");
        importJson(*copy, jsonOf(*original));
        EXPECT_EQ(copy->getResourcePath(), "shaders/lit/");
        EXPECT_TRUE(copy->isFromFile());
        EXPECT_TRUE(copy->getActivateCrossCompilerDefines());
        EXPECT_EQ(copy->getProfile(), PROFILE_SM_5_1);
        EXPECT_EQ(copy->getMemory()->getDefineMacrosRaytracing()[0]._name, "BOUNCES");
        // The name is part of the exported text, so it has to match before the two declarations
        // can be equal.
        copy->setResourceName("original");
        EXPECT_EQ(jsonOf(*copy), jsonOf(*original));

        // Nothing set writes nothing but the name; memory sources are not written.
        NullProgram* bare = make("bare");
        bare->setFromMemory(holderOf("v||||p||"));
        EXPECT_EQ(keysOf(*bare), "name");
    }

    TEST_F(Programs, ImportAddsToWhatTheProgramHolds)
    {
        NullProgram* program = make("imported");
        ProgramSourcesHolder defines;
        defines.addDefineMacroHull("KEPT", "1");
        // Every setting gets a value before the import, so the checks can tell what is kept,
        // extended or overwritten.
        program->setDefines(defines);
        program->setActivateCrossCompilerDefines(true);
        program->setProfile(PROFILE_SM_6_0);
        // The entries cover a valid stage, a missing one, an unknown one, an element that is not
        // an object and an empty value. None of the faulty ones may stop the import, since E comes
        // last and must still arrive.
        importJson(*program, R"({"activateCrossCompilerDefines": false, "profile": "SM_4.0", "defines": [
            {"name": "A", "value": "1", "shaderStage": "hull"},
            {"name": "B", "value": "2"},
            {"name": "C", "value": "3", "shaderStage": "tessellation"},
            "D",
            {"name": "E", "value": "", "shaderStage": "compute"}]})");
        // An imported false does not switch the flag back off, whereas the profile is overwritten:
        // "SM_4.0" turns SM 6.0 into PROFILE_UNKNOWN.
        EXPECT_TRUE(program->getActivateCrossCompilerDefines());
        EXPECT_EQ(program->getProfile(), PROFILE_UNKNOWN);
        EXPECT_FALSE(program->isFromFile());
        const ProgramSourcesHolder& held = *program->getMemory();
        // Imported defines are appended, so KEPT stays first and A follows it.
        ASSERT_EQ(held.getDefineMacrosHull().getSize(), 2u);
        EXPECT_EQ(held.getDefineMacrosHull()[0]._name, "KEPT");
        EXPECT_EQ(held.getDefineMacrosHull()[1]._name, "A");
        EXPECT_EQ(held.getDefineMacrosCompute()[0]._name, "E");
        // An unknown stage name does not land in whatever stage the name conversion falls back on.
        EXPECT_EQ(held.getDefineMacrosDomain().getSize(), 0u);
        // The maximum of 2 is the hull list with KEPT and A; no other stage may hold more than
        // that.
        EXPECT_EQ(held.getDefineMacroMaxNumber(), 2u);
        EXPECT_TRUE(log.contains(
            "Define 'C' of program 'imported' names no shader stage ('tessellation'). It is skipped.", "Program"));
    }
}
