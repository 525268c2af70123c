/*
 * Opens script panels through the registered interface creator and works them by setting component
 * state and calling the callbacks a user's action would trigger. Components are found by the
 * panel's root name plus a suffix, which lets several panels be open at once. Typed text reaches
 * the tracker's description through a later action such as a change of selection or a save, and
 * reaches the engine script through a compile, which takes effect in runBothSides(). Yes/no
 * questions are recorded instead of shown, and file dialogs take their answers from a journal, so
 * a test plays the user's part in both.
 */
#include "ScriptTestSupport.h"

#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/scripts/ScriptInterface.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarWinUi/layouts/GridLayout.h>

#include <fstream>
#include <sstream>

using qvEditor::ScriptInterfaceCallbacks;
using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // Gives each test one open panel, with room for more, and collects the questions it asks. A
    // test answers one by calling its onYes.
    class ScriptPanel : public qvEditorTests::ScriptEditorTest
    {
    protected:
        // The creator has to be registered before open(), which asks the registry for a panel.
        void SetUp() override
        {
            ScriptEditorTest::SetUp();
            qvEditor::ScriptInterface::registerCreator();
            panel = open();
            root = text(panel->getRoot()->getComponentName());
            qvEditor::EditorPopups::setHandlers(
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupYesNoDescriptor& popup) {
                    questions.push_back(popup);
                    positions.push_back(position);
                },
                {});
        }

        // Panels are destroyed before the base fixture is taken down. The empty creator then
        // replaces the one registered in SetUp, so that it does not carry over to later tests.
        void TearDown() override
        {
            panels.clear();
            panel.reset();
            qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE_SCRIPT, {});
            ScriptEditorTest::TearDown();
        }

        // The caller owns the panel returned. Destroying it is how the tests close a panel.
        std::unique_ptr<qvEditor::Interface> open()
        {
            return std::unique_ptr<qvEditor::Interface>(
                qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_SCRIPT));
        }

        // Looks in the first panel unless another root name is given. An empty suffix yields the
        // root component itself.
        qvWinUi::Component* part(const char* suffix, const std::string& of = {})
        {
            return component((of.empty() ? root : of) + suffix);
        }

        std::string field(const char* suffix) { return text(part(suffix)->getLabel()); }

        // Calls the button's callback directly, so what the callback does at once can be checked
        // straight after, while the requests it posts wait for runBothSides().
        void click(const char* suffix)
        {
            qvWinUi::Component* button = part(suffix);
            qvWinUi::ClickEventData event;
            event.button = 1;
            event.pressed = true;
            button->getClickCallback()(button, event);
        }

        // As the user's click in the list: the selection changes, then the callback runs.
        void select(const char* name)
        {
            auto* list = static_cast<qvWinUi::ListBox*>(part("_LIST"));
            // A failed assertion here leaves this helper only. The test that called it carries on,
            // with the failure recorded.
            ASSERT_TRUE(list->setSelected(name)) << name;
            list->getSelectionCallback()(list);
        }

        // Gives an empty string when nothing is selected, so a test can compare the result without
        // checking for null.
        std::string selected()
        {
            qvWinUi::ListBox::Item* item = static_cast<qvWinUi::ListBox*>(part("_LIST"))->getCurrentSelection();
            return item != nullptr ? text(item->getLabel()) : std::string();
        }

        // Changes the text in the box and nothing else: after a compile that fails, the
        // description still holds the sources from before the typing.
        void typeSources(const char* sources) { part("_EDIT_EDIT")->setLabel(sources); }

        std::unique_ptr<qvEditor::Interface> panel;
        // Panels opened beside the first one. Clearing the vector closes them.
        std::vector<std::unique_ptr<qvEditor::Interface>> panels;
        std::string root;
        // Filled together with positions, so the same index in both describes one question.
        std::vector<qvWinUi::PopupYesNoDescriptor> questions;
        std::vector<qvWinUi::NotificationPositionDescriptor> positions;
    };

    TEST_F(ScriptPanel, TheTemplatesComponentsAreNamedLabelledAndPlacedInTheirCells)
    {
        // Asserted because the number is cut out of this name further down, at a fixed offset.
        ASSERT_EQ(root.rfind("EDITOR_SCRIPT_", 0), 0u);
        EXPECT_EQ(text(panel->getTitle()), "Scripts");
        EXPECT_EQ(part("_LIST")->getData(), panel->getRoot());
        // One expected component. The parent is given as a suffix, where "" means the panel's
        // root, and the four numbers are grid cells, not pixels.
        struct Part
        {
            const char* suffix;
            qvWinUi::COMPONENT_TYPE type;
            const char* parent;
            uint32_t x, y, width, height;
            const char* label;
        };
        // The cells at the top level tile a grid of 4 by 3. "_LIST_GROUP" fills column 0 over all
        // three rows, "_EDIT_GROUP" starts at column 1 of row 1 and spans 3, so it covers columns
        // 1 to 3, and row 2 has its buttons in columns 2 and 3. Cell 1 of that row stays empty.
        const Part parts[] = {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "", 0, 0, 1, 3, "Existing Resources"},
            {"_LIST", qvWinUi::LIST_BOX, "_LIST_GROUP", 0, 0, 2, 1, ""},
            {"_ADD", qvWinUi::BUTTON, "_LIST_GROUP", 0, 1, 1, 1, "+"},
            {"_DEL", qvWinUi::BUTTON, "_LIST_GROUP", 1, 1, 1, 1, "-"},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "", 1, 0, 2, 1, "Naming"},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "_NAME_GROUP", 0, 0, 1, 1, ""},
            {"_NAME_OK", qvWinUi::BUTTON, "_NAME_GROUP", 1, 0, 1, 1, "Change"},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "", 3, 0, 1, 1, "Saving"},
            {"_SAVE_BUTTON", qvWinUi::BUTTON, "_SAVE_GROUP", 0, 0, 1, 1, "Save"},
            {"_LOAD_BUTTON", qvWinUi::BUTTON, "", 2, 2, 1, 1, "Open..."},
            {"_EDIT_GROUP", qvWinUi::GROUP_BOX, "", 1, 1, 3, 1, "Sources"},
            {"_EDIT_EDIT", qvWinUi::MULTI_LINE_EDIT, "_EDIT_GROUP", 0, 0, 1, 1, ""},
            {"_SRC_LOG_EDIT", qvWinUi::MULTI_LINE_EDIT, "_EDIT_GROUP", 0, 1, 1, 1, "Nothing to show."},
            {"_COMPILE", qvWinUi::BUTTON, "", 3, 2, 1, 1, "Recompile"},
        };
        EXPECT_EQ(text(panel->getRoot()->getLabel()), "Scripts");
        for (const Part& expected : parts)
        {
            SCOPED_TRACE(expected.suffix);
            qvWinUi::Component* made = part(expected.suffix);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getComponentType(), expected.type);
            EXPECT_EQ(text(made->getLabel()), expected.label);
            qvWinUi::Component* parent = part(expected.parent);
            EXPECT_EQ(made->getParentComponent(), parent);
            auto* grid = static_cast<qvWinUi::GridLayout*>(parent->getLayout());
            // The layout was cast without a check one line up, so its type is asserted before the
            // pointer is used.
            ASSERT_EQ(parent->getLayout()->getType(), qvWinUi::GRID);
            const qvMaths::Rectangle cells = grid->getComponentCellCoverage(made);
            EXPECT_EQ(cells.x, float(expected.x));
            EXPECT_EQ(cells.y, float(expected.y));
            EXPECT_EQ(cells.width, float(expected.width));
            EXPECT_EQ(cells.height, float(expected.height));
            EXPECT_EQ(grid->getInternalBorder().x, 2.f);
            EXPECT_EQ(grid->getInternalBorder().y, 2.f);
        }
        EXPECT_EQ(text(static_cast<qvWinUi::EditBox*>(part("_NAME_EDIT"))->getPlaceHolder()), "Name");

        auto* top = static_cast<qvWinUi::GridLayout*>(panel->getRoot()->getLayout());
        EXPECT_EQ(top->getGridWidth(), 4u);
        EXPECT_EQ(top->getGridHeight(), 3u);
        EXPECT_EQ(top->getFixedSizeCol(0), 200.f);
        EXPECT_EQ(top->getFixedSizeCol(2), 100.f);
        EXPECT_EQ(top->getFixedSizeCol(3), 100.f);
        EXPECT_EQ(top->getFixedSizeRow(0), 65.f);
        EXPECT_EQ(top->getFixedSizeRow(2), 30.f);
        EXPECT_EQ(static_cast<qvWinUi::GridLayout*>(part("_LIST_GROUP")->getLayout())->getFixedSizeRow(1), 30.f);
        EXPECT_EQ(static_cast<qvWinUi::GridLayout*>(part("_NAME_GROUP")->getLayout())->getFixedSizeCol(1), 100.f);
        // 0.2 has no exact binary form, hence the tolerant comparison. The sizes above are whole
        // numbers and can be compared exactly.
        EXPECT_FLOAT_EQ(static_cast<qvWinUi::GridLayout*>(part("_EDIT_GROUP")->getLayout())->getWeightRow(1), 0.2f);

        // The next panel takes the next number.
        const unsigned long number = std::stoul(root.substr(14));
        panels.push_back(open());
        EXPECT_EQ(text(panels.back()->getRoot()->getComponentName()), "EDITOR_SCRIPT_" + std::to_string(number + 1));
    }

    TEST_F(ScriptPanel, TheCreationWindowOpensAboveThePlusButtonWithItsExplorers)
    {
        // The window already exists although "_ADD" has not been clicked: opening the panel in
        // SetUp was enough to make it.
        qvWinUi::Component* window = component("EDITOR_VALIDATION_SCRIPT_CREATION");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window->getLabel()), "Script Creation");
        auto* declarations = static_cast<qvWinUi::FileExplorer*>(component("EDITOR_SCRIPTS_EXPLO"));
        auto* sources = static_cast<qvWinUi::FileExplorer*>(component("EDITOR_SCRIPTS_TXT_EXPLO"));
        ASSERT_NE(declarations, nullptr);
        ASSERT_NE(sources, nullptr);
        // The counts are asserted because the filters are then read by index.
        ASSERT_EQ(declarations->getFilterCount(), 1u);
        EXPECT_EQ(text(declarations->getFilter(0).label), "Scripts Declaration Files");
        EXPECT_EQ(text(declarations->getFilter(0).extension), "qvsc");
        ASSERT_EQ(sources->getFilterCount(), 2u);
        EXPECT_EQ(text(sources->getFilter(0).label), "Text files");
        EXPECT_EQ(text(sources->getFilter(0).extension), "txt");
        EXPECT_EQ(text(sources->getFilter(1).label), "Lua files");
        EXPECT_EQ(text(sources->getFilter(1).extension), "lua");
        EXPECT_TRUE(sources->getFollowSelfDir());

        // A second panel shares the window and does not add filters again.
        panels.push_back(open());
        EXPECT_EQ(sources->getFilterCount(), 2u);

        // Gives the button a definite place, far enough down that there is room above it for the
        // window.
        part("_ADD")->setAreaInParent(qvMaths::Rectangle(40.f, 600.f, 30.f, 20.f));
        part("_ADD")->load();
        const qvMaths::Point at = part("_ADD")->getPositionInScreen();
        click("_ADD");
        EXPECT_TRUE(window->getVisibility());
        EXPECT_EQ(window->getPositionInScreen().x, at.x);
        // The window's top lies its own height plus 32 above the button's top. With a window 200
        // high and a button at y 600, that is 600 - 232 = 368.
        EXPECT_EQ(window->getPositionInScreen().y, at.y - (window->getHeight() + 32.f));

        component("EDITOR_VALIDATION_NAME_EDIT_SCRIPT_CREATION")->setLabel("made");
        qvWinUi::Component* create = component("EDITOR_VALIDATION_CREATE_SCRIPT_CREATION");
        qvWinUi::ClickEventData press;
        press.pressed = true;
        create->getClickCallback()(create, press);
        // The creation is a request like the others: the new script appears in the list after the
        // turn.
        runBothSides();
        EXPECT_FALSE(window->getVisibility());
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"made"});
    }

    TEST_F(ScriptPanel, EveryOpenPanelListsTheTrackedScriptsAndTheChooserToo)
    {
        createScript("a");
        createScript("b");
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"a", "b"}));
        // This panel opens after the scripts were made, so it has to fill its list from the
        // tracker. Script "c" below arrives while both panels are open and tests the notifications
        // instead.
        panels.push_back(open());
        // Copied now because the panel is destroyed before its name is used for the last time.
        const std::string second = text(panels.back()->getRoot()->getComponentName());
        EXPECT_EQ(labels(part("_LIST", second)), (std::vector<std::string>{"a", "b"}));
        createScript("c");
        EXPECT_EQ(labels(part("_LIST", second)), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(labels(chooser->list), (std::vector<std::string>{"a", "b", "c"}));
        // A closed panel hears nothing more.
        panels.clear();
        createScript("d");
        EXPECT_EQ(labels(part("_LIST")).size(), 4u);
        // Closing the panel also removed its components, so their names no longer resolve.
        EXPECT_EQ(component(second + "_LIST"), nullptr);
    }

    TEST_F(ScriptPanel, EditedSourcesSurviveAChangeOfSelection)
    {
        createScript("a", "x = 1");
        createScript("b", "y = 2");
        select("a");
        EXPECT_EQ(field("_NAME_EDIT"), "a");
        EXPECT_EQ(field("_EDIT_EDIT"), "x = 1");
        // A leftover result makes it visible that choosing another script empties the box.
        part("_SRC_LOG_EDIT")->setLabel("old result");
        typeSources("x = 10");
        // Leaving "a" stores the typed text in its description before the box is filled with the
        // sources of "b". Without that step "x = 10" would be lost.
        select("b");
        EXPECT_EQ(field("_EDIT_EDIT"), "y = 2");
        EXPECT_EQ(field("_SRC_LOG_EDIT"), "");
        select("a");
        EXPECT_EQ(field("_EDIT_EDIT"), "x = 10");
        // Only the description changed: the engine script waits for a compile.
        EXPECT_EQ(text(scripts()->get("a")->getSources()), "x = 1");
    }

    TEST_F(ScriptPanel, ErasingTheSelectedScriptEmptiesTheDetailsAfterTheQuestion)
    {
        createScript("a", "x = 1");
        createScript("b");
        select("a");
        part("_SRC_LOG_EDIT")->setLabel("Compilation success.");
        click("_DEL");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(text(questions[0].text), "Deleting Script a.\nAre you sure ?");
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        // A turn with the question still unanswered shows that the click alone posts no erase.
        runBothSides();
        EXPECT_NE(tracker()->find("a"), nullptr);
        // Plays the user's "yes". This posts the erase, which the next turn carries out.
        questions[0].onYes();
        runBothSides();
        EXPECT_EQ(tracker()->find("a"), nullptr);
        EXPECT_EQ(scripts()->get("a"), nullptr);
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"b"});
        EXPECT_EQ(field("_NAME_EDIT"), "");
        EXPECT_EQ(field("_EDIT_EDIT"), "");
        EXPECT_EQ(field("_SRC_LOG_EDIT"), "");
        // The box's data pointer is cleared along with the texts, so it does not go on referring
        // to the erased selection.
        EXPECT_EQ(part("_EDIT_EDIT")->getData(), nullptr);
        // Without a selection the delete button asks nothing.
        click("_DEL");
        // The count still stands at the one question asked earlier.
        EXPECT_EQ(questions.size(), 1u);
    }

    TEST_F(ScriptPanel, RenamingKeepsTheSelectionAndShowsTheNewName)
    {
        createScript("a", "x = 1");
        select("a");
        part("_NAME_EDIT")->setLabel("renamed");
        click("_NAME_OK");
        runBothSides();
        // The name changed under the selection, so the list must still have its entry selected and
        // the details must not be emptied on the way.
        EXPECT_EQ(selected(), "renamed");
        EXPECT_EQ(field("_NAME_EDIT"), "renamed");
        EXPECT_EQ(field("_EDIT_EDIT"), "x = 1");
        EXPECT_NE(scripts()->get("renamed"), nullptr);
        EXPECT_EQ(labels(chooser->list), std::vector<std::string>{"renamed"});
    }

    TEST_F(ScriptPanel, CompilingSendsTheTypedSourcesAndShowsTheOutcome)
    {
        createScript("a", "x = 1");
        click("_COMPILE");
        runBothSides();
        // With no script selected, the click sends nothing and the box keeps the text it was
        // created with.
        EXPECT_EQ(field("_SRC_LOG_EDIT"), "Nothing to show.");
        select("a");
        typeSources("x = (");
        click("_COMPILE");
        runBothSides();
        EXPECT_EQ(field("_SRC_LOG_EDIT").rfind("Script compilation failure : ", 0), 0u);
        // The typed text went to the engine with the compile, but as that failed the description
        // stays at the last sources that compiled.
        EXPECT_EQ(text(tracker()->find("a")->sources), "x = 1");
        EXPECT_EQ(text(scripts()->get("a")->getSources()), "x = (");
        typeSources("x = 2");
        click("_COMPILE");
        runBothSides();
        EXPECT_EQ(field("_SRC_LOG_EDIT"), "Compilation success.");
        EXPECT_EQ(field("_EDIT_EDIT"), "x = 2");
        EXPECT_EQ(text(tracker()->find("a")->sources), "x = 2");
    }

    TEST_F(ScriptPanel, SavingAsksForAPathGivesItTheExtensionAndWritesTheFile)
    {
        // The extension is added unless the name already ends with it. "x.qvsc.bak" contains it
        // but ends otherwise, so it becomes "x.qvsc.bak.qvsc", and "a.b" keeps its own ending and
        // becomes "a.b.qvsc".
        const struct
        {
            const char* chosen;
            const char* saved;
        } paths[] = {{"x", "x.qvsc"}, {"x.qvsc", "x.qvsc"}, {"x.qvsc.bak", "x.qvsc.bak.qvsc"}, {"a.b", "a.b.qvsc"}};
        for (const auto& path : paths)
            EXPECT_EQ(text(ScriptInterfaceCallbacks::withDeclarationExtension(path.chosen)), path.saved) << path.chosen;

        createScript("a", "x = 1");
        // Without a selection nothing is asked.
        click("_SAVE_BUTTON");
        // An opened dialog would be noted in the journal under this entry, so a count of zero
        // means that none was shown.
        EXPECT_EQ(qvTestSupport::UiJournal::instance().count("save dialog EDITOR_SCRIPTS_EXPLO"), 0u);
        select("a");
        typeSources("edited");
        // A cancelled dialog saves nothing but the edit is kept.
        click("_SAVE_BUTTON");
        // No answer has been queued for the dialog, which makes it behave as cancelled.
        runBothSides();
        EXPECT_TRUE(history().empty());
        EXPECT_EQ(text(tracker()->find("a")->sources), "edited");

        // The answer must be queued before the click, because the dialog is answered while the
        // click callback runs.
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(text(absolute("saved")));
        click("_SAVE_BUTTON");
        runBothSides();
        EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Saved Script file : saved.qvsc"});
        std::ifstream file(text(absolute("saved.qvsc")));
        std::stringstream content;
        content << file.rdbuf();
        // The file holds the engine script's sources. The text "edited" reached the description
        // alone, as it was never compiled, so "x = 1" is what gets written.
        EXPECT_NE(content.str().find("x = 1"), std::string::npos) << content.str();
    }

    TEST_F(ScriptPanel, OpeningATextFileReplacesTheSelectedSourcesOnly)
    {
        createScript("a", "x = 1");
        select("a");
        folder->write("code.lua", "y = 'from file'\n");
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(text(absolute("code.lua")));
        click("_LOAD_BUTTON");
        // Checked without a turn: the file is read and shown inside the click itself. The
        // description takes the new text too, while the engine script keeps its own until a
        // compile.
        EXPECT_EQ(field("_EDIT_EDIT"), "y = 'from file'\n");
        EXPECT_EQ(text(tracker()->find("a")->sources), "y = 'from file'\n");
        EXPECT_EQ(text(scripts()->get("a")->getSources()), "x = 1");

        // An empty file changes nothing.
        folder->write("empty.lua", "");
        qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(text(absolute("empty.lua")));
        click("_LOAD_BUTTON");
        // The text from the first file is still shown, so an empty file does not wipe sources that
        // are already there.
        EXPECT_EQ(field("_EDIT_EDIT"), "y = 'from file'\n");
    }

    TEST_F(ScriptPanel, LoadingAFileThatDeclaresAListedScriptKeepsOneEntryAndTheShownSources)
    {
        createScript("a", "x = 1");
        select("a");
        // The fixture declares a script under the name that is already listed, so the load meets
        // an existing description.
        qvEditor::LoadScriptDeclMessage::request(std::make_unique<qvEditor::LoadScriptDeclMessage>(fixture("single.qvsc")));
        runBothSides();
        EXPECT_EQ(labels(part("_LIST")), std::vector<std::string>{"a"});
        EXPECT_EQ(labels(chooser->list), std::vector<std::string>{"a"});
        // The box and the description both keep "x = 1": loading a declaration for a tracked
        // script does not overwrite what the user has in front of them.
        EXPECT_EQ(field("_EDIT_EDIT"), "x = 1");
        EXPECT_EQ(text(tracker()->find("a")->sources), "x = 1");
    }
}
