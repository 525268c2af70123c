/*
 * Drives the shader-program panel through saves and loads, then checks the log, the program's
 * record, the managed program and the files on disk. A test creates and selects a program, may
 * compile it, queues the answer of the file dialog and clicks save. Two things decide what a save
 * writes: whether the program already comes from a file, and the exportSourcesOnSave flag, which a
 * compile raises and a successful save lowers. Stage files go out before the declaration, so a
 * stage that fails leaves no declaration behind.
 */
#include "ShaderProgramTestSupport.h"

#include <algorithm>
#include <filesystem>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    class ShaderProgramSave : public qvEditorTests::ShaderProgramPanelTest
    {
    protected:
        // The text as a text-mode write gives it.
        static std::string withCarriageReturns(const std::string& text)
        {
            // Puts '\r' before every '\n' without looking at what precedes it: "hull\ntext" gives
            // "hull\r\ntext", and a text that already holds "\r\n" would give "\r\r\n".
            std::string written;
            for (char character : text)
            {
                if (character == '\n')
                    written += '\r';
                written += character;
            }
            return written;
        }

        // The order of a directory iterator is unspecified, so the names are sorted to compare
        // with a fixed list. Subfolders are listed by name but not entered, and a missing folder
        // throws.
        std::vector<std::string> filesIn(const std::string& relative) const
        {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(absolute(relative))))
                names.push_back(entry.path().filename().u8string());
            std::sort(names.begin(), names.end());
            return names;
        }

        void saveSelected(const std::string& path)
        {
            // The answer is queued before the click, so that it is there when the save asks for a
            // path.
            answerDialog(path);
            click(part("_SAVE_BUTTON"));
            runBothSides();
        }

        void compileShown()
        {
            click(part("_COMPILE"));
            runBothSides();
            // A failed ASSERT leaves this helper only; the calling test goes on.
            ASSERT_EQ(shown("_LOG_EDIT"), "Compilation went fine.");
        }
    };

    TEST_F(ShaderProgramSave, ACompiledProgramWritesItsStagesBesideTheDeclarationAndLoadsBack)
    {
        createAndSelect("prog");
        compileShown();
        // Copied before the save, because the load further down replaces the record's sources with
        // the text of the files.
        const std::string vertex = text(record("prog")->sources[0]);
        const std::string pixel = text(record("prog")->sources[4]);
        saveSelected(absolute("decls/p"));
        const std::vector<std::string> lines = history();
        // Guards the size() - 2 index below, which would wrap around on a shorter history.
        ASSERT_GE(lines.size(), 2u);
        // The dialog answered "decls/p" without an extension; the save adds ".qvpr".
        EXPECT_EQ(lines[lines.size() - 2], "[Save] Saving Shader program file : " + absolute("decls/p.qvpr"));
        EXPECT_EQ(lines.back(), "[Editor] Done.");
        EXPECT_FALSE(record("prog")->exportSourcesOnSave);
        EXPECT_EQ(filesIn("decls/prog_src"), (std::vector<std::string>{"pixelShader.hlsl", "vertexShader.hlsl"}));
        EXPECT_EQ(readFile("decls/prog_src/vertexShader.hlsl"), withCarriageReturns(vertex));
        EXPECT_EQ(readFile("decls/prog_src/pixelShader.hlsl"), withCarriageReturns(pixel));
        EXPECT_TRUE(program("prog")->isFromFile());
        // The declaration names the source folder relative to the test folder, with forward
        // slashes and a closing one. The file's text is printed if the search fails.
        EXPECT_NE(readFile("decls/p.qvpr").find("\"decls/prog_src/\""), std::string::npos) << readFile("decls/p.qvpr");

        // The stages come back from the folder as the files hold them.
        creation("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel(qvMemory::String(absolute("decls/p.qvpr").c_str()));
        click(creation("EDITOR_VALIDATION_LOAD_"));
        runBothSides();
        EXPECT_EQ(history().back(), "[Editor] Shader program loaded : prog.");
        EXPECT_EQ(text(record("prog")->sources[0]), withCarriageReturns(vertex));
        EXPECT_EQ(text(record("prog")->sources[4]), withCarriageReturns(pixel));
        // Loading a program whose name is already held refills its record; a second record would
        // make this 2.
        EXPECT_EQ(tracker()->getCount(), 1u);
        // A reload notifies: the panel shows the loaded text.
        EXPECT_EQ(shown("_SOURCES_EDIT"), withCarriageReturns(vertex));
    }

    TEST_F(ShaderProgramSave, AProgramHeldInMemoryWritesItsStagesWhateverTheFlag)
    {
        createAndSelect("prog");
        // Creation alone leaves the flag down. The stages are still written below because the
        // program has no file yet.
        ASSERT_FALSE(record("prog")->exportSourcesOnSave);
        saveSelected(absolute("p.qvpr"));
        EXPECT_EQ(history().back(), "[Editor] Done.");
        EXPECT_EQ(filesIn("prog_src"), (std::vector<std::string>{"pixelShader.hlsl", "vertexShader.hlsl"}));

        // Now file-based and unflagged: the declaration alone is written again.
        folder->write("prog_src/vertexShader.hlsl", "kept");
        saveSelected(absolute("p.qvpr"));
        EXPECT_EQ(history().back(), "[Editor] Done.");
        EXPECT_EQ(readFile("prog_src/vertexShader.hlsl"), "kept");
    }

    TEST_F(ShaderProgramSave, AnExportingSaveDropsTheFileOfAStageThatIsNowEmpty)
    {
        createAndSelect("prog");
        switchTab(1);
        // Typed into the stage of tab 1, whose text ends up in hullShader.hlsl.
        type(part("_SOURCES_EDIT"), "hull\ntext");
        compileShown();
        saveSelected(absolute("p.qvpr"));
        EXPECT_EQ(readFile("prog_src/hullShader.hlsl"), "hull\r\ntext");

        type(part("_SOURCES_EDIT"), "");
        // The first save left the program file-based with the flag down. This compile raises it
        // again; without it the second save would write the declaration alone and leave the old
        // hullShader.hlsl in place.
        compileShown();
        saveSelected(absolute("p.qvpr"));
        EXPECT_EQ(history().back(), "[Editor] Done.");
        EXPECT_EQ(filesIn("prog_src"), (std::vector<std::string>{"pixelShader.hlsl", "vertexShader.hlsl"}));
    }

    TEST_F(ShaderProgramSave, AStageThatCannotBeWrittenStopsTheSaveWithTheFlagKept)
    {
        createAndSelect("prog");
        compileShown();
        // A folder where the vertex file should go.
        folder->write("prog_src/vertexShader.hlsl/blocker", "");
        saveSelected(absolute("p.qvpr"));
        const std::vector<std::string> lines = history();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2],
                  "[Editor] Could not write the shader stage file : " + absolute("prog_src/vertexShader.hlsl"));
        EXPECT_EQ(lines.back(), "[Editor] Error.");
        EXPECT_FALSE(exists("p.qvpr"));
        // The flag stays up so that a later save tries the stages again.
        EXPECT_TRUE(record("prog")->exportSourcesOnSave);
        // Counts over the whole returned history, so a "Done." logged ahead of the error would
        // fail the test too.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Editor] Done."), 0);
    }

    TEST_F(ShaderProgramSave, ANameThatCannotBeAFolderIsRefusedBeforeAnyPath)
    {
        for (const std::string& name : {std::string("a/b"), std::string("..")})
        {
            SCOPED_TRACE(name);
            createAndSelect(name);
            saveSelected(absolute("p.qvpr"));
            EXPECT_EQ(history().back(),
                      "[Editor] Could not save shader program '" + name + "': its name cannot name its source folder.");
            EXPECT_FALSE(exists("p.qvpr"));
            EXPECT_FALSE(program(name)->isFromFile());
        }
        // The empty path lists the test folder itself: neither name left a declaration or a source
        // folder there.
        EXPECT_EQ(filesIn(""), std::vector<std::string>{});
    }

    TEST_F(ShaderProgramSave, AMalformedDeclarationChangesNothing)
    {
        createAndSelect("prog");
        // The text breaks off before the folder's value, yet already names the existing "prog", so
        // a load that applied members as it read them would touch that program.
        folder->write("bad.qvpr", "{\"name\": \"prog\", \"folder\": ");
        // Marks where the new log lines start. The loop below looks at those only, and the
        // EXPECT_GT makes sure there is at least one.
        const size_t lines = history().size();
        creation("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel(qvMemory::String(absolute("bad.qvpr").c_str()));
        click(creation("EDITOR_VALIDATION_LOAD_"));
        runBothSides();
        EXPECT_GT(history().size(), lines);
        for (size_t line = lines; line < history().size(); ++line)
            EXPECT_EQ(history()[line].find("Shader program loaded"), std::string::npos) << history()[line];
        // The record and the panel are both checked for the 373 characters of the untouched vertex
        // stage.
        EXPECT_EQ(record("prog")->sources[0].getSize(), 373u);
        EXPECT_FALSE(program("prog")->isFromFile());
        EXPECT_EQ(shown("_SOURCES_EDIT").size(), 373u);
    }
}
