/*
 * Exercises shader programs through the messages exchanged by the UI and engine sides. A test
 * posts a request or works the panel, calls runBothSides() to have the queued messages handled,
 * and then compares the UI record, the renderer's program, the files and the log lines. Record and
 * program are checked separately because a text can reach the record without being compiled.
 * Sources and defines are indexed by stage, in the order of the panel's tabs: 0 vertex, 1 hull, 2
 * domain, 3 geometry, 4 pixel, 5 compute, 6 raytracing.
 */
#include "ShaderProgramTestSupport.h"

#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/shaderPrograms/ShaderProgramSourceFolder.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using ShaderProgramMessages = qvEditorTests::ShaderProgramPanelTest;

    // Programs cannot be made on this back-end.
    class NoProgramAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        qvGraphics::Program* createProgram() override { return nullptr; }
    };

    class ShaderProgramRefused : public qvEditorTests::ShaderProgramPanelTest
    {
    protected:
        void SetUp() override
        {
            // Set before the base set-up, since that is where the test's environment is built.
            allocatorFactory = [] { return new NoProgramAllocator(); };
            ShaderProgramPanelTest::SetUp();
        }
    };

    void postShaderProgramRequest(qvEditor::Message* message)
    {
        // Only queues the message. It is handled in runBothSides(), so a test can line up several
        // requests in a chosen order.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(message);
    }

    size_t defineCount(const qvEditor::ShaderProgramUiData& data)
    {
        // Summed over the lists of all stages, so 0 means that no stage has a define.
        size_t count = 0;
        for (const auto& list : data.defines)
            count += list.size();
        return count;
    }

    TEST_F(ShaderProgramMessages, CreatingGivesOnePipelineOfTheTwoDefaultsAndNothingTwice)
    {
        createProgram("prog");
        qvTestSupport::NullProgram* made = program("prog");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->getActivateCrossCompilerDefines());
        EXPECT_EQ(made->compilations, 1u);
        qvEditor::ShaderProgramUiData* data = record("prog");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->type, 1);
        // Exact lengths of the default texts: 373 for the vertex stage and 199 for the pixel
        // stage. Editing a default text means changing these numbers here and in the other tests
        // that use them.
        EXPECT_EQ(data->sources[0].getSize(), 373u);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(text(data->sources[0]).rfind("qvConstantBufferDecl(PassBuffer, 0)", 0), 0u);
        EXPECT_EQ(data->sources[4].getSize(), 199u);
        for (int stage : {1, 2, 3, 5, 6})
            EXPECT_TRUE(data->sources[stage].empty()) << stage;
        EXPECT_EQ(defineCount(*data), 0u);
        EXPECT_FALSE(data->exportSourcesOnSave);
        EXPECT_EQ(history().back(), "[Editor] Shader program created : prog.");
        // Other panels pick programs by name: the chooser's item carries nothing.
        auto* chooser = as<qvWinUi::ListBox>("SHADER_PROGRAM_POP_UP_LISTLISTBOX");
        ASSERT_EQ(labels(chooser), std::vector<std::string>{"prog"});
        EXPECT_EQ(chooser->getItemFromLabel("prog")->getAttachedData(), nullptr);
        // The panel's own list differs from the chooser: its item points to the record itself,
        // which is how a selection finds its data.
        EXPECT_EQ(static_cast<qvWinUi::ListBox*>(part("_LIST"))->getItemFromLabel("prog")->getAttachedData(), data);

        // A second creation under a held name must leave no trace: no log line, no second record
        // and no further compilation of the first program.
        const size_t lines = history().size();
        createProgram("prog");
        EXPECT_EQ(history().size(), lines);
        EXPECT_EQ(tracker()->getCount(), 1u);
        EXPECT_EQ(program("prog")->compilations, 1u);
    }

    TEST_F(ShaderProgramRefused, ARefusedCreationIsLogged)
    {
        createProgram("prog");
        EXPECT_EQ(history().back(), "[Editor] Could not create shader program named 'prog'. Aborting.");
        // The record is made only once the renderer has the program, so a refusal leaves nothing
        // on the UI side.
        EXPECT_EQ(record("prog"), nullptr);
    }

    TEST_F(ShaderProgramMessages, EachTypeGivesItsDefaultsAndNoDefine)
    {
        createAndSelect("prog");
        // Defines on the pipeline first: the retyping drops them.
        qvEditor::ShaderProgramUiData* data = record("prog");
        // The vertex tab is active after selection, so both lines become vertex defines once
        // compiled.
        type(part("_MACROS_EDIT"), "A 1\nB 2");
        click(part("_COMPILE"));
        runBothSides();
        ASSERT_EQ(program("prog")->getMemory()->getDefineMacrosVertex().getSize(), 2u);

        struct Expected
        {
            int type;
            std::vector<std::pair<int, size_t>> stageLengths;
            const char* opening;
        };
        // The program starts as type 1 and the rows run 3, 2, 4, 1, so each request is a real
        // change of type. The numbers in a row are pairs of stage and text length.
        const Expected rows[] = {
            {3, {{5, 394}}, nullptr},
            {2, {{0, 249}, {3, 404}}, nullptr},
            {4, {{6, 893}}, nullptr},
            {1, {{0, 373}, {4, 199}}, "qvConstantBufferDecl(PassBuffer, 0)"},
        };
        for (const Expected& row : rows)
        {
            SCOPED_TRACE(row.type);
            postShaderProgramRequest(new qvEditor::ChangeShaderProgramTypeMessage("prog", row.type));
            runBothSides();
            EXPECT_EQ(data->type, row.type);
            EXPECT_EQ(defineCount(*data), 0u);
            for (int stage = 0; stage < 7; ++stage)
            {
                // Stages that the row does not name must be empty. For type 2 that means 249 at
                // stage 0, 404 at stage 3 and 0 at the other five, which shows that texts of the
                // previous type are gone.
                size_t expected = 0;
                for (const auto& length : row.stageLengths)
                    if (length.first == stage)
                        expected = length.second;
                EXPECT_EQ(data->sources[stage].getSize(), expected) << stage;
            }
            EXPECT_EQ(history().back(), "[Editor] Shader program type changed : prog.");
        }
        postShaderProgramRequest(new qvEditor::ChangeShaderProgramTypeMessage("prog", 3));
        runBothSides();
        EXPECT_NE(text(data->sources[5]).find("[numthreads(8, 8, 8)]"), std::string::npos);
        // The flag of the compilation above stays: only a save clears it.
        EXPECT_TRUE(data->exportSourcesOnSave);
        // The panel shows the new texts of the active (vertex) tab: compute has none.
        EXPECT_EQ(shown("_SOURCES_EDIT"), "");
        // The new compute text appears only when its tab is opened.
        switchTab(5);
        EXPECT_EQ(shown("_SOURCES_EDIT"), text(data->sources[5]));
    }

    TEST_F(ShaderProgramMessages, FillFromEngineMapsEveryRendererType)
    {
        createProgram("prog");
        qvTestSupport::NullProgram* made = program("prog");
        const std::pair<int, int> rows[] = {{3, 3}, {2, 2}, {1, 1}, {4, 4}};
        for (const auto& row : rows)
        {
            // The type is not passed on: fillFromEngine() has to work it out from the sources that
            // the program holds.
            made->setFromMemory(qvEditor::defaultProgramSources(row.first));
            qvEditor::ShaderProgramUiData data;
            data.fillFromEngine(made);
            EXPECT_EQ(data.type, row.second);
        }
        // A pipeline keeps its optional stages and its defines in order, duplicates included.
        qvGraphics::ProgramSourcesHolder sources = qvEditor::defaultProgramSources(1);
        sources.setHullMemory("hull");
        sources.addDefineMacroPixel("X", "1");
        sources.addDefineMacroPixel("X", "2");
        made->setFromMemory(sources);
        qvEditor::ShaderProgramUiData data;
        data.fillFromEngine(made);
        EXPECT_EQ(text(data.sources[1]), "hull");
        ASSERT_EQ(data.defines[4].size(), 2u);
        EXPECT_EQ(text(data.defines[4][1].second), "2");

        // A program that was never given sources has no recognisable type, which reads as 0.
        qvTestSupport::NullProgram fresh;
        qvEditor::ShaderProgramUiData none;
        none.fillFromEngine(&fresh);
        EXPECT_EQ(none.type, 0);

        // Assignment leaves the export flag of the target alone, in both directions: a set flag
        // survives a record without it, and a clear one is not set by a record that has it. A copy
        // made to refresh a record therefore cannot lose or invent a pending export.
        qvEditor::ShaderProgramUiData target;
        target.exportSourcesOnSave = true;
        target = none;
        EXPECT_TRUE(target.exportSourcesOnSave);
        none.exportSourcesOnSave = true;
        qvEditor::ShaderProgramUiData cleared;
        cleared = none;
        EXPECT_FALSE(cleared.exportSourcesOnSave);
    }

    TEST_F(ShaderProgramMessages, APixelErrorShowsTheStageAndTheCompilerTextInThePanelOnly)
    {
        createAndSelect("prog");
        switchTab(4);
        type(part("_SOURCES_EDIT"), "float4 main () : SV_TARGET\n#error missing semicolon\n");
        // B comes before A on purpose, so that the order check further down would notice sorting.
        type(part("_MACROS_EDIT"), "B 2\nA 1\n");
        const size_t lines = history().size();
        click(part("_COMPILE"));
        runBothSides();
        const std::string error = text(program("prog")->getLastCompilationResult().getErrorMessage());
        ASSERT_FALSE(error.empty());
        EXPECT_EQ(shown("_LOG_EDIT"), "Shader compilation error at stage pixel : \n" + error);
        // The renderer's own line, through the graphics thread's logger, alone reaches the log.
        ASSERT_EQ(history().size(), lines + 1);
        EXPECT_EQ(history().back(), "[GraphicsThread] " + error);
        // A failed compilation must not mark the sources for export.
        EXPECT_FALSE(record("prog")->exportSourcesOnSave);
        // The program keeps what compiled last.
        EXPECT_EQ(program("prog")->getMemory()->getPixelMemory().getSize(), 199u);

        // Only the source is replaced. The macro text typed before the failure is still in its
        // edit box and goes out with this compilation.
        type(part("_SOURCES_EDIT"), "float4 main () : SV_TARGET { return 1; }");
        click(part("_COMPILE"));
        runBothSides();
        EXPECT_EQ(shown("_LOG_EDIT"), "Compilation went fine.");
        EXPECT_TRUE(record("prog")->exportSourcesOnSave);
        // Still the one line of the failed attempt: success is shown in the panel and adds nothing
        // to the log.
        EXPECT_EQ(history().size(), lines + 1);
        // Per stage, in list order.
        const auto& defines = program("prog")->compiled.getDefineMacrosPixel();
        ASSERT_EQ(defines.getSize(), 2u);
        EXPECT_EQ(text(defines[0]._name), "B");
        EXPECT_EQ(text(defines[1]._name), "A");
        EXPECT_EQ(text(program("prog")->getMemory()->getPixelMemory()), "float4 main () : SV_TARGET { return 1; }");
    }

    TEST_F(ShaderProgramMessages, RequestsForAGoneProgramOrPanelDoNothing)
    {
        createAndSelect("prog");
        auto copy = std::make_unique<qvEditor::ShaderProgramUiData>();
        *copy = *record("prog");
        // The file exists, so only the missing program can stop the load request below.
        folder->write("stage.hlsl", "text");
        // The erase is queued first, so the four requests after it are handled when the program is
        // already gone.
        postShaderProgramRequest(new qvEditor::EraseShaderProgramMessage("prog"));
        postShaderProgramRequest(new qvEditor::CompileShaderProgramSourcesMessage("prog", "EDITOR_SHADER_PROG_0", std::move(copy)));
        postShaderProgramRequest(new qvEditor::ChangeShaderProgramTypeMessage("prog", 3));
        postShaderProgramRequest(new qvEditor::SaveShaderProgramDeclMessage("prog", absolute("p.qvpr").c_str(), true));
        postShaderProgramRequest(new qvEditor::LoadShaderProgramSourcesMessage("prog", absolute("stage.hlsl").c_str(), 0, ""));
        // Counted before anything is handled, so the later comparison also shows that the erase
        // itself logs nothing.
        const size_t lines = history().size();
        runBothSides();
        EXPECT_EQ(record("prog"), nullptr);
        EXPECT_EQ(program("prog"), nullptr);
        EXPECT_FALSE(exists("p.qvpr"));
        EXPECT_FALSE(exists("prog_src"));
        EXPECT_EQ(history().size(), lines);
        EXPECT_EQ(shown("_LOG_EDIT"), "");
        EXPECT_EQ(tracker()->getCount(), 0u);

        // A compile reply for a closed panel still marks the program for export.
        createAndSelect("other");
        close(panels[0].get());
        auto second = std::make_unique<qvEditor::ShaderProgramUiData>();
        *second = *record("other");
        postShaderProgramRequest(new qvEditor::CompileShaderProgramSourcesMessage("other", "EDITOR_SHADER_PROG_0", std::move(second)));
        runBothSides();
        EXPECT_TRUE(record("other")->exportSourcesOnSave);
    }

    TEST_F(ShaderProgramMessages, AStageFileReachesTheActiveStageByteForByte)
    {
        createAndSelect("prog");
        switchTab(4);
        const std::string bytes("float4 main () : SV_TARGET\r\n{\r\n\treturn 1;\r\n}\0\xff\xfe tail", 44);
        folder->write("stage.hlsl", bytes);
        // The answer has to be ready before the click, which is what opens the dialog.
        answerDialog(absolute("stage.hlsl"));
        click(part("_SOURCES_FETCH"));
        runBothSides();
        EXPECT_EQ(text(record("prog")->sources[4]), bytes);
        EXPECT_EQ(shown("_SOURCES_EDIT"), bytes);
        // The program gets it with the next compilation only.
        EXPECT_EQ(program("prog")->getMemory()->getPixelMemory().getSize(), 199u);

        folder->write("empty.hlsl", "");
        // An empty file counts as a failure just as a missing one does, and the stage keeps its
        // earlier text. The path in the message tells the two rounds apart.
        for (const std::string& path : {absolute("empty.hlsl"), absolute("missing.hlsl")})
        {
            answerDialog(path);
            click(part("_SOURCES_FETCH"));
            runBothSides();
            EXPECT_EQ(history().back(), "[Editor] Error while loading hlsl file : " + path);
            EXPECT_EQ(text(record("prog")->sources[4]), bytes);
        }
        // A stage number outside the seven stores nothing but still refreshes.
        postShaderProgramRequest(new qvEditor::LoadShaderProgramSourcesMessage("prog", absolute("stage.hlsl").c_str(), 7, ""));
        runBothSides();
        EXPECT_EQ(text(record("prog")->sources[4]), bytes);
    }

    TEST_F(ShaderProgramMessages, TheDeclarationPathEndsInItsExtension)
    {
        // Only the very end of the path counts: "p.qvpr.bak" contains the extension but does not
        // end in it, so it gets another one.
        const std::pair<const char*, const char*> rows[] = {
            {"p", "p.qvpr"},
            {"p.qvpr", "p.qvpr"},
            {"p.qvpr.bak", "p.qvpr.bak.qvpr"},
            {"C:/work/decls/p.qvpr", "C:/work/decls/p.qvpr"},
            {"", ".qvpr"},
        };
        for (const auto& row : rows)
            EXPECT_EQ(text(qvEditor::withDeclarationExtension(row.first, ".qvpr")), row.second) << row.first;
        // The folder lies beside the declaration and is named after the program, not after the
        // declaration file: "decls/programs.qvpr" with "blur" gives "decls/blur_src".
        EXPECT_EQ(text(qvEditor::shaderProgramSourceFolder("decls/programs.qvpr", "blur")), "decls/blur_src");
        EXPECT_EQ(text(qvEditor::shaderProgramSourceFolder("p.qvpr", "prog")), "prog_src");
        // A name has to work as a single folder: separators, a colon, the two dot names and the
        // empty name are refused, while a name that merely begins with dots is accepted.
        for (const char* refused : {"a/b", "a\\b", "c:", ".", "..", ""})
            EXPECT_FALSE(qvEditor::isShaderProgramFolderName(refused)) << refused;
        EXPECT_TRUE(qvEditor::isShaderProgramFolderName("..prog"));
    }
}

namespace
{
    using ShaderProgramSaves = qvEditorTests::ShaderProgramPanelTest;

    // A program whose stage files could not be written stays held in memory: the next save writes them.
    TEST_F(ShaderProgramSaves, AFailedStageWriteLeavesTheProgramInMemoryForTheNextSave)
    {
        createAndSelect("prog");
        // The starting point of the test: a new program's sources exist in memory only.
        ASSERT_FALSE(program("prog")->isFromFile());
        // A file where the source folder goes: no stage file can be written.
        folder->write("prog_src", "in the way");
        postShaderProgramRequest(new qvEditor::SaveShaderProgramDeclMessage("prog", absolute("p.qvpr").c_str(), true));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Error.");
        EXPECT_FALSE(program("prog")->isFromFile()) << "its sources are still only in memory";

        folder->remove("prog_src");
        // The last argument is false this time, yet the stage files are expected on disk, because
        // the program is still held in memory after the failed save.
        postShaderProgramRequest(new qvEditor::SaveShaderProgramDeclMessage("prog", absolute("p.qvpr").c_str(), false));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Done.");
        EXPECT_TRUE(program("prog")->isFromFile());
        EXPECT_TRUE(exists("prog_src/vertexShader.hlsl"));
        EXPECT_TRUE(exists("prog_src/pixelShader.hlsl"));
    }
}
