/*
 * Drives the command line and the script messages through the real editor and engine objects, then
 * compares what the user would see: log lines, chooser entries, labels. A request made in a test
 * body is carried out when runBothSides() is called, so assertions on its effects come after that
 * call, while assertions placed before it check what happens at once. Engine scripts, the
 * tracker's descriptions and the chooser's list are three separate records, and the tests check
 * that they agree or differ where they should. The log history accumulates within a test, so many
 * checks compare it whole to prove that no extra line was written.
 */
#include "ScriptTestSupport.h"

#include <qvEditor/log/LogInterface.h>
#include <qvEditor/scripts/CommandLineInterpreter.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarResources/ResourceManager.h>

#include <fstream>
#include <sstream>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // The command line as the user drives it: typed into the log view and submitted with Enter or Launch.
    class CommandLine : public qvEditorTests::ScriptEditorTest
    {
    protected:
        // The base fixture has to be up before the log view is built. The view's components are
        // named after its root, so the root's name is kept as the prefix for finding the edit box,
        // the button and the log.
        void SetUp() override
        {
            ScriptEditorTest::SetUp();
            view = std::make_unique<qvEditor::LogInterface>();
            root = text(view->getRoot()->getComponentName());
        }

        // Undoes SetUp in reverse order: the view goes first, while what the base fixture provides
        // still exists.
        void TearDown() override
        {
            view.reset();
            ScriptEditorTest::TearDown();
        }

        // Puts the text in the edit box and calls its key callback directly with a pressed key 13,
        // which is Enter. The callback runs inside this call, so whatever it logs at once is in
        // the history on return.
        void enter(const char* command)
        {
            qvWinUi::Component* edit = component(root + "_EDIT");
            edit->setLabel(command);
            qvWinUi::KeyEventData key;
            key.keyCode = 13;
            key.pressed = true;
            edit->getKeyCallback()(edit, key);
        }

        // Same as enter(), but submitted through the button's click callback, so that both ways of
        // sending a command are covered.
        void launch(const char* command)
        {
            component(root + "_EDIT")->setLabel(command);
            qvWinUi::Component* button = component(root + "_LAUNCH");
            qvWinUi::ClickEventData click;
            click.button = 1;
            click.pressed = true;
            button->getClickCallback()(button, click);
        }

        std::unique_ptr<qvEditor::LogInterface> view;
        std::string root;
    };

    TEST_F(CommandLine, ACommandRunsOnTheGraphicsTurnAndItsOutputFollowsIt)
    {
        enter("print(1)");
        // The echo is written on submission. The output is still absent because the command has
        // not run yet.
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] print(1)"});
        runBothSides();
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] print(1)", "[GraphicsThread] 1"}));
        // The view shows the same lines.
        auto* log = static_cast<qvWinUi::LogWin*>(component(root + "_LOG"));
        // The count is asserted, not just expected, because getLine(1) below needs a second line
        // to exist.
        ASSERT_EQ(log->getLineCount(), 2u);
        EXPECT_EQ(text(log->getLine(1)), "[GraphicsThread] 1");
    }

    TEST_F(CommandLine, TwoCommandsBeforeATurnEachPrintTheirOwnOutputInOrder)
    {
        enter("print('first')");
        launch("print('second')");
        // Both commands are pending before the turn, so the two echoes precede the two outputs.
        // The outputs keep the order of submission even though one came by Enter and the other by
        // the button.
        runBothSides();
        EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] print('first')", "[Editor] print('second')",
                                                       "[GraphicsThread] first", "[GraphicsThread] second"}));
    }

    TEST_F(CommandLine, ACommandThatDoesNotCompileIsReportedAndNeverPosted)
    {
        enter("x(");
        // Read before any turn: the compile check happens on submission, so the echo, the label
        // and the reason are already there.
        const std::vector<std::string> lines = history();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "[Editor] x(");
        EXPECT_EQ(lines[1], "[CommandLineInterpreter] Syntax error :");
        // rfind with position 0 can match at the start only, which makes it a "starts with" test
        // that does not search the rest of the line.
        EXPECT_EQ(lines[2].rfind("[CommandLineInterpreter] ", 0), 0u);
        EXPECT_NE(lines[2].find("unexpected symbol"), std::string::npos) << lines[2];
        // Only the scripting layer's own report of the compile may follow: no script reached the engine.
        runBothSides();
        // A command that had run and failed would leave the label "Runtime error during script
        // execution", so the absence of that word shows that nothing was executed.
        for (const std::string& line : history())
            EXPECT_EQ(line.find("execution"), std::string::npos) << line;
    }

    TEST_F(CommandLine, ARuntimeFailureGivesItsLabelAndTheInterpretersMessage)
    {
        // Lua's error() puts the chunk name and line in front of the message. The command is a
        // single line, so "e" comes back as ":1: e" after the chunk name 'QVEDITOR_COMMAND'.
        enter("error(\"e\")");
        runBothSides();
        // The scripting layer's own report may come first; the editor's two lines end the turn.
        const std::vector<std::string> lines = history();
        // The echo, the label and the message make at least three lines. The assertion also keeps
        // the unsigned size() - 2 below from wrapping round.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 2], "[Editor] Runtime error during script execution :");
        EXPECT_NE(lines.back().find("'QVEDITOR_COMMAND'"), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(":1: e"), std::string::npos) << lines.back();
        // The graphics side goes on: the next command runs.
        enter("print(2)");
        // The history still holds the failure's lines, so only its last line is compared.
        runBothSides();
        EXPECT_EQ(history().back(), "[GraphicsThread] 2");
    }

    using ScriptMessages = qvEditorTests::ScriptEditorTest;

    TEST_F(ScriptMessages, ACreatedScriptJoinsTheTrackerAndTheChooser)
    {
        createScript("a");
        ASSERT_NE(tracker()->find("a"), nullptr);
        // The description points at the engine's own script object, not at a second one with the
        // same name.
        EXPECT_EQ(tracker()->find("a")->script, scripts()->get("a"));
        EXPECT_EQ(scripts()->get("a")->getTargetInterpreter(), qvScripts::INTERPRETER::LUA);
        EXPECT_EQ(labels(chooser->list), std::vector<std::string>{"a"});

        // A second create reuses the engine script and keeps the one description.
        qvEditor::ScriptUiData* first = tracker()->find("a");
        createScript("a");
        // Getting the same address back shows that the existing entry was kept and not replaced by
        // a new one.
        EXPECT_EQ(tracker()->find("a"), first);
        EXPECT_EQ(labels(chooser->list), std::vector<std::string>{"a"});
    }

    TEST_F(ScriptMessages, ADeclarationFileWithAFailingEntryReportsItAndListsTheOthers)
    {
        qvEditor::LoadScriptDeclMessage::request(
            std::make_unique<qvEditor::LoadScriptDeclMessage>(fixture("partlyFailing.qvsc")));
        runBothSides();
        // One bad entry does not stop the file: a general line says that some entries failed, then
        // one line names the reason. The good entries are tracked and listed as usual.
        EXPECT_EQ(history(), (std::vector<std::string>{
                                 "[Editor] There were some errors among successes while parsing the files :",
                                 "[Editor] Script Declaration entry incomplete. There is no name field."}));
        ASSERT_NE(tracker()->find("one"), nullptr);
        ASSERT_NE(tracker()->find("two"), nullptr);
        EXPECT_EQ(text(tracker()->find("two")->sources), "y = 2");
        EXPECT_EQ(tracker()->getCount(), 2u);
        EXPECT_EQ(labels(chooser->list), (std::vector<std::string>{"one", "two"}));
    }

    TEST_F(ScriptMessages, AFileThatFailsIsReportedAndChangesNoTrackedScript)
    {
        // A script tracked beforehand shows whether a failed load clears or alters what is already
        // there.
        createScript("kept", "z = 3");
        qvEditor::LoadScriptDeclMessage::request(
            std::make_unique<qvEditor::LoadScriptDeclMessage>(fixture("unparsable.qvsc")));
        runBothSides();
        const std::vector<std::string> lines = history();
        // The JSON reader's own lines come first through the scripting layer's log.
        const auto label = std::find(lines.begin(), lines.end(), "[Editor] Script file loading failure, see error list :");
        // The order of the two assertions matters: label + 1 may be formed only once label is
        // known not to be the end.
        ASSERT_NE(label, lines.end());
        ASSERT_NE(label + 1, lines.end());
        EXPECT_EQ(*(label + 1), "[Editor] Script Declaration import error. Parsing error.");
        // The label and its single reason close the history, so nothing is logged after them.
        EXPECT_EQ(label + 2, lines.end());
        EXPECT_EQ(tracker()->getCount(), 1u);
        EXPECT_EQ(text(tracker()->find("kept")->sources), "z = 3");
    }

    TEST_F(ScriptMessages, ASaveWritesTheDeclarationRelativeToTheWorkingFolderOrReportsItsFailure)
    {
        createScript("a", "x = 1");
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::SaveScriptDeclMessage("a", absolute("a.qvsc")));
        runBothSides();
        // The message was given an absolute path, yet the line shows "a.qvsc", the path as seen
        // from the working folder.
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Saved Script file : a.qvsc"});
        std::ifstream file(text(absolute("a.qvsc")));
        std::stringstream content;
        content << file.rdbuf();
        // Only fragments are looked for, so the check does not depend on how the JSON is spaced or
        // on the order of its fields.
        EXPECT_NE(content.str().find("\"name\""), std::string::npos);
        EXPECT_NE(content.str().find("\"a\""), std::string::npos);
        EXPECT_NE(content.str().find("\"lua\""), std::string::npos);
        EXPECT_NE(content.str().find("x = 1"), std::string::npos);

        // The saved file loads back into the same script.
        scripts()->get("a")->setSources("changed");
        // The engine script was set to "changed" just before. Without that, a load that did
        // nothing would still leave "x = 1" and pass.
        qvEditor::LoadScriptDeclMessage::request(std::make_unique<qvEditor::LoadScriptDeclMessage>(absolute("a.qvsc")));
        runBothSides();
        EXPECT_EQ(text(scripts()->get("a")->getSources()), "x = 1");

        // A folder that does not exist cannot take the file.
        qvEditor::EditorLogger::getInstance()->detachLoggers();
        // Detaching the loggers drops the lines gathered so far, so the comparison below sees the
        // failure alone.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::SaveScriptDeclMessage("a", absolute("missing/folder/a.qvsc")));
        runBothSides();
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Error while trying to save script 'a'."});
    }

    TEST_F(ScriptMessages, ACompileShowsItsOutcomeAndTheScriptKeepsTheSourcesEitherWay)
    {
        createScript("a", "x = 1");
        // Stands in for a panel's result box. The messages below carry the name "PANEL", and the
        // reply goes to the component called that name plus "_SRC_LOG_EDIT", so no panel has to be
        // opened.
        qvWinUi::Component* result = components()->createOrRetrieve("PANEL_SRC_LOG_EDIT", qvWinUi::MULTI_LINE_EDIT);
        int updates = 0;
        // Counts updates and ignores the other notifications. It writes to the test's own variable
        // through a reference, so that variable must outlive it.
        struct Counter : qvEditor::ScriptUiListener
        {
            explicit Counter(int& count) : count(count) {}
            void onAdded(qvEditor::ScriptUiData*) override {}
            void onErased(qvEditor::ScriptUiData*) override {}
            void onRenamed(const qvMemory::StringView&, qvEditor::ScriptUiData*) override {}
            void onUpdated(qvEditor::ScriptUiData*) override { ++count; }
            void onCleared() override {}
            int& count;
        } counter(updates);
        tracker()->addListener(&counter);

        qvEditor::CompileScriptMessage::request(
            std::make_unique<qvEditor::CompileScriptMessage>("a", "y = (", "PANEL", false));
        runBothSides();
        // The label must start with this prefix and, by the next check, be longer than it, which
        // means that a reason follows.
        EXPECT_EQ(text(result->getLabel()).rfind("Script compilation failure : ", 0), 0u) << text(result->getLabel());
        EXPECT_GT(text(result->getLabel()).size(), std::string("Script compilation failure : ").size());
        // After a failure the records differ: the engine script already holds "y = (", while the
        // description keeps "x = 1" and its listeners are not told.
        EXPECT_EQ(text(scripts()->get("a")->getSources()), "y = (");
        EXPECT_EQ(text(tracker()->find("a")->sources), "x = 1");
        EXPECT_EQ(updates, 0);

        qvEditor::CompileScriptMessage::request(
            std::make_unique<qvEditor::CompileScriptMessage>("a", "y = 2", "PANEL", false));
        runBothSides();
        EXPECT_EQ(text(result->getLabel()), "Compilation success.");
        // Success brings the description into line with the engine and gives the one update
        // counted in this test.
        EXPECT_EQ(text(tracker()->find("a")->sources), "y = 2");
        EXPECT_EQ(updates, 1);
        // The counter is a local object, so it has to leave the tracker before the test returns.
        tracker()->removeListener(&counter);
        // The outcome belongs in the result box. No line from the editor itself may reach the log,
        // for the failure or for the success.
        for (const std::string& line : history())
            EXPECT_EQ(line.rfind("[Editor]", 0), std::string::npos) << line;
    }

    TEST_F(ScriptMessages, ACompileForANameNoScriptHasIsReportedWithoutAReply)
    {
        qvWinUi::Component* result = components()->createOrRetrieve("PANEL_SRC_LOG_EDIT", qvWinUi::MULTI_LINE_EDIT);
        // A known text in the box makes an unwanted reply visible.
        result->setLabel("before");
        qvEditor::CompileScriptMessage::request(
            std::make_unique<qvEditor::CompileScriptMessage>("ghost", "x = 1", "PANEL", false));
        runBothSides();
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Cannot compile script 'ghost': no script has that name."});
        EXPECT_EQ(text(result->getLabel()), "before");
        // A compile for an unknown name must not create the script as a side effect.
        EXPECT_EQ(scripts()->get("ghost"), nullptr);
    }

    TEST_F(ScriptMessages, TheRenderingScriptIsChosenByNameAndTheDashClearsIt)
    {
        createScript("a");
        qvWinUi::Component* label = component("RENDERING_SCRIPT_LABEL");
        qvEditor::onRenderingScriptSelected("a");
        runBothSides();
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), scripts()->get("a"));
        EXPECT_EQ(text(label->getLabel()), "a");

        qvEditor::onRenderingScriptSelected("-");
        runBothSides();
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        EXPECT_EQ(text(label->getLabel()), "-");

        qvEditor::onRenderingScriptSelected("");
        // An empty name is refused inside the call, so the line is there before any turn. The turn
        // that follows shows that nothing was posted either: the label keeps its dash.
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Unexpected behavior : selected Script invalid. Aborting."});
        runBothSides();
        EXPECT_EQ(text(label->getLabel()), "-");
    }

    TEST_F(ScriptMessages, ErasingTheRenderingScriptClearsItAndTheLabelShowsTheDash)
    {
        createScript("a");
        createScript("b");
        qvEditor::onRenderingScriptSelected("a");
        runBothSides();
        // Erasing another script first shows that the rendering script is cleared because it is
        // the one erased, not by just any erase.
        qvEditor::EraseScriptMessage::request(std::make_unique<qvEditor::EraseScriptMessage>("b"));
        runBothSides();
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), scripts()->get("a"));
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "a");

        qvEditor::EraseScriptMessage::request(std::make_unique<qvEditor::EraseScriptMessage>("a"));
        runBothSides();
        EXPECT_EQ(scripts()->get("a"), nullptr);
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "-");
        EXPECT_EQ(tracker()->find("a"), nullptr);
        EXPECT_TRUE(labels(chooser->list).empty());
    }

    TEST_F(ScriptMessages, ARenameFollowsTheEngineAndATakenNameIsRefusedWithALine)
    {
        createScript("a", "x = 1");
        createScript("b");
        qvEditor::RenameScriptMessage::request(std::make_unique<qvEditor::RenameScriptMessage>("a", "c"));
        runBothSides();
        EXPECT_EQ(tracker()->find("a"), nullptr);
        ASSERT_NE(tracker()->find("c"), nullptr);
        // The engine and the tracker must both have moved to the new name and still refer to the
        // same script object.
        EXPECT_EQ(tracker()->find("c")->script, scripts()->get("c"));
        EXPECT_EQ(labels(chooser->list), (std::vector<std::string>{"b", "c"}));

        qvEditor::RenameScriptMessage::request(std::make_unique<qvEditor::RenameScriptMessage>("c", "b"));
        runBothSides();
        // Asserted because the next line reads history()[0].
        ASSERT_EQ(history().size(), 1u);
        EXPECT_NE(history()[0].find("'c' to 'b'"), std::string::npos) << history()[0];
        EXPECT_NE(scripts()->get("c"), nullptr);
        // Two distinct scripts remain, so the refused rename neither merged them nor replaced the
        // one that owned the name.
        EXPECT_NE(scripts()->get("b"), scripts()->get("c"));
        EXPECT_NE(tracker()->find("c"), nullptr);
        EXPECT_EQ(labels(chooser->list), (std::vector<std::string>{"b", "c"}));
    }
}
