/*
 * Checks the shader program panel as a user meets it: its layout, the shared creation window, and
 * what typing, tab switches, selection and buttons do. The edit boxes hold a working copy of one
 * stage, and the record attached to the sources box says whom it belongs to. Leaving a tab or a
 * selection writes that copy into the record; compiling, retyping, renaming and erasing instead
 * post requests that take effect in runBothSides(). Many tests therefore assert that no request is
 * pending, to show that an action stayed on the UI side or was refused.
 */
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>
#include "ShaderProgramTestSupport.h"

#include <QuenvarWinUi/layouts/GridLayout.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using ShaderProgramPanel = qvEditorTests::ShaderProgramPanelTest;

    const char* const SHADER_PROGRAM_CHECKS[] = {"_PIPELINE_CHECK", "_GEOMETRY_CHECK", "_COMPUTE_CHECK",
                                                 "_RAYTRACING_CHECK"};

    TEST_F(ShaderProgramPanel, TheTemplateIsExpandedAsDescribed)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        EXPECT_EQ(text(panels[0]->getTitle()), "Shader Programs");
        EXPECT_EQ(part("")->getComponentType(), qvWinUi::WINDOW);
        EXPECT_EQ(part("_LIST")->getData(), part(""));
        const std::string root = "EDITOR_SHADER_PROG_0";
        // Each row gives the name suffix, component type, label and parent suffix, followed by the
        // cell and its extent. Read against the 4 by 7 grid below, the numbers are row, column,
        // rows spanned and columns spanned: _LIST_GROUP with 0, 0, 1, 7 fills the whole first row,
        // and _COMPILE at 3, 6 sits in the last cell.
        qvEditorTests::checkTemplateComponents(
            root, std::vector<Row>{
                      {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 7},
                      {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
                      {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
                      {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
                      {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 2, 1},
                      {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
                      {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
                      {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 3, 0, 1, 1},
                      {"_SAVE_BUTTON", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
                      {"_TYPE_GROUP", qvWinUi::GROUP_BOX, "Type", "", 1, 1, 3, 1},
                      {"_PIPELINE_CHECK", qvWinUi::CHECK_BOX, "Pipeline", "_TYPE_GROUP", 0, 0, 1, 1},
                      {"_GEOMETRY_CHECK", qvWinUi::CHECK_BOX, "Geometry", "_TYPE_GROUP", 1, 0, 1, 1},
                      {"_COMPUTE_CHECK", qvWinUi::CHECK_BOX, "Compute", "_TYPE_GROUP", 2, 0, 1, 1},
                      {"_RAYTRACING_CHECK", qvWinUi::CHECK_BOX, "Raytracing", "_TYPE_GROUP", 3, 0, 1, 1},
                      {"_STAGES_TABS", qvWinUi::TAB_WIN, "", "", 1, 2, 3, 1},
                      {"_MACROS_GROUP", qvWinUi::GROUP_BOX, "Macros", "", 1, 3, 3, 1},
                      {"_MACROS_EDIT", qvWinUi::MULTI_LINE_EDIT, "", "_MACROS_GROUP", 0, 0, 1, 1},
                      {"_SOURCES_GROUP", qvWinUi::GROUP_BOX, "Sources", "", 1, 4, 3, 1},
                      {"_SOURCES_EDIT", qvWinUi::MULTI_LINE_EDIT, "", "_SOURCES_GROUP", 0, 0, 1, 1},
                      {"_LOG_GROUP", qvWinUi::GROUP_BOX, "Log", "", 1, 5, 3, 1},
                      {"_LOG_EDIT", qvWinUi::MULTI_LINE_EDIT, "", "_LOG_GROUP", 0, 0, 1, 1},
                      {"_SOURCES_FETCH", qvWinUi::BUTTON, "Open...", "", 2, 6, 1, 1},
                      {"_COMPILE", qvWinUi::BUTTON, "Recompile", "", 3, 6, 1, 1},
                  });
        // Rows and columns come first, and the two lists at the end give fixed sizes by index,
        // rows before columns. In the root grid row 0 has 200 and column 6 has 26; an index left
        // out has no fixed size listed.
        qvEditorTests::checkTemplateGrids(root, {
                                                    {"", 4, 7, 2.f, 2.f, {{0, 200.f}, {2, 100.f}, {3, 100.f}},
                                                     {{0, 65.f}, {1, 65.f}, {2, 26.f}, {6, 26.f}}},
                                                    {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                                                    {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                                                    {"_TYPE_GROUP", 4, 1, 2.f, 2.f, {}, {}},
                                                    {"_SAVE_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                                    {"_MACROS_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                                    {"_SOURCES_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                                    {"_LOG_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                                });
        auto* grid = static_cast<qvWinUi::GridLayout*>(part("")->getLayout());
        EXPECT_FLOAT_EQ(grid->getWeightRow(3), 0.15f);
        EXPECT_FLOAT_EQ(grid->getWeightRow(5), 0.15f);
        // Nothing is selected yet, so no type can be chosen.
        for (const char* check : SHADER_PROGRAM_CHECKS)
            EXPECT_FALSE(part(check)->isEnabled()) << check;
        auto* tabs = static_cast<qvWinUi::TabWindow*>(part("_STAGES_TABS"));
        // The tab order is also the stage index of a record's sources and defines, so moving a tab
        // would show the wrong stage's text.
        const char* const stages[] = {"Vertex", "Hull", "Domain", "Geometry", "Pixel", "Compute", "Raytracing"};
        ASSERT_EQ(tabs->getTabCount(), 7u);
        for (uint32_t stage = 0; stage < 7; ++stage)
            EXPECT_EQ(text(tabs->getTabByIndex(stage)->getLabel()), stages[stage]);
        EXPECT_EQ(tabs->getTabIndex(tabs->getActiveTab()), 0);
    }

    TEST_F(ShaderProgramPanel, TheFirstPanelBuildsTheCreationWindowAndBothExplorersOnce)
    {
        qvWinUi::Component* window = creation("EDITOR_VALIDATION_");
        ASSERT_NE(window, nullptr);
        // Asking for the window again has to return the existing one rather than build a second.
        EXPECT_EQ(window, qvEditor::ShaderProgramInterfaceCreator::createShaderProgramCommonInterface());
        EXPECT_EQ(text(window->getLabel()), "Shader porogram Creation");
        auto* declarations = as<qvWinUi::FileExplorer>("EDITOR_SHADER_PROGRAM_EXPLO");
        auto* stages = as<qvWinUi::FileExplorer>("EDITOR_SHADER_PROGRAM_FROM_FILE_EXPLO");
        ASSERT_NE(declarations, nullptr);
        ASSERT_NE(stages, nullptr);
        EXPECT_EQ(declarations->getParentComponent(), window);
        EXPECT_EQ(stages->getParentComponent(), nullptr);
        const std::pair<qvWinUi::FileExplorer*, std::pair<const char*, const char*>> filters[] = {
            {declarations, {"Shader Program Decl Files", "qvpr"}}, {stages, {"HLSL", "hlsl"}}};
        // Opened before the filters are counted: if a further panel set up the explorers again,
        // each would have two filters instead of one.
        qvEditor::Interface* second = open(qvEditor::INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(text(second->getRoot()->getComponentName()), "EDITOR_SHADER_PROG_1");
        EXPECT_EQ(creation("EDITOR_VALIDATION_"), window);
        for (const auto& filter : filters)
        {
            ASSERT_EQ(filter.first->getFilterCount(), 1u);
            EXPECT_EQ(text(filter.first->getFilter(0).label), filter.second.first);
            EXPECT_EQ(text(filter.first->getFilter(0).extension), filter.second.second);
            EXPECT_TRUE(filter.first->getFollowSelfDir());
        }
    }

    TEST_F(ShaderProgramPanel, TheWorkingCopyIsStoredOnTabSwitchesAndSelectionChanges)
    {
        // Made first so that there is another program to select later on.
        createProgram("b");
        createAndSelect("a");
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "a");
        EXPECT_EQ(shown("_SOURCES_EDIT"), text(record("a")->sources[0]));
        type(part("_SOURCES_EDIT"), "typed vertex");
        type(part("_MACROS_EDIT"), "V 1\n");
        // Leaving the vertex tab stores both edit boxes in the record, and coming back to tab 0
        // reads them from there.
        switchTab(4);
        EXPECT_EQ(shown("_SOURCES_EDIT"), text(record("a")->sources[4]));
        EXPECT_EQ(shown("_MACROS_EDIT"), "");
        switchTab(0);
        EXPECT_EQ(shown("_SOURCES_EDIT"), "typed vertex");
        EXPECT_EQ(shown("_MACROS_EDIT"), "V 1\n");

        type(part("_SOURCES_EDIT"), "typed again");
        // The order matters here: a's text has to be stored before b's is loaded into the same
        // edit box, or the typed text would be lost or end up in b.
        select(part("_LIST"), "b");
        EXPECT_EQ(text(record("a")->sources[0]), "typed again");
        EXPECT_EQ(record("b")->sources[0].getSize(), 373u);
        EXPECT_EQ(shown("_SOURCES_EDIT"), text(record("b")->sources[0]));
        EXPECT_EQ(part("_SOURCES_EDIT")->getData(), record("b"));
        // Nothing went to the graphics thread: the renderer has the texts of the last compilation.
        EXPECT_EQ(pendingRequests(), 0u);
        // Still the length of the default vertex text, although the record already holds "typed
        // again".
        EXPECT_EQ(program("a")->getMemory()->getVertexMemory().getSize(), 373u);
    }

    TEST_F(ShaderProgramPanel, TheShownTypeIsTickedAndDisabled)
    {
        createAndSelect("prog");
        part("")->loadWithChildren();
        // A record separate from the tracker's, which is of type 1. The compute tick can therefore
        // only come from the record passed to fillInterface().
        qvEditor::ShaderProgramUiData compute;
        compute.type = 3;
        compute.name = "prog";
        part("_LOG_EDIT")->setLabel("old outcome");
        qvEditor::ShaderProgramInterfaceCreator::fillInterface(&compute, "EDITOR_SHADER_PROG_0");
        for (const char* check : SHADER_PROGRAM_CHECKS)
        {
            const bool isCompute = std::string(check) == "_COMPUTE_CHECK";
            EXPECT_EQ(static_cast<qvWinUi::CheckBox*>(part(check))->isChecked(), isCompute) << check;
            EXPECT_EQ(part(check)->isEnabled(), !isCompute) << check;
        }
        // Filling the panel clears the outcome of an earlier compilation, which would otherwise
        // seem to belong to the program now shown.
        EXPECT_EQ(shown("_LOG_EDIT"), "");

        // None: the texts stay on screen and belong to nothing.
        type(part("_SOURCES_EDIT"), "typed");
        type(part("_MACROS_EDIT"), "M 1");
        qvEditor::ShaderProgramInterfaceCreator::fillInterface(nullptr, "EDITOR_SHADER_PROG_0");
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "");
        EXPECT_EQ(part("_SOURCES_EDIT")->getData(), nullptr);
        EXPECT_EQ(shown("_SOURCES_EDIT"), "typed");
        EXPECT_EQ(shown("_MACROS_EDIT"), "M 1");
        for (const char* check : SHADER_PROGRAM_CHECKS)
            EXPECT_TRUE(part(check)->isEnabled()) << check;
        // With no record attached to the sources box there is no program to send, so neither
        // button posts anything although text is on screen and the dialog has an answer.
        click(part("_COMPILE"));
        answerDialog(absolute("stage.hlsl"));
        click(part("_SOURCES_FETCH"));
        EXPECT_EQ(pendingRequests(), 0u);
    }

    TEST_F(ShaderProgramPanel, MacroTextGivesOneDefinePerNonEmptyLine)
    {
        using Defines = std::vector<std::pair<std::string, std::string>>;
        // The first word of a line is the name and the last one the value, so "A B C" gives A with
        // C, and a single word serves as both. Carriage returns are dropped, lines of blanks give
        // nothing, and a repeated name stays as a second define.
        const std::pair<const char*, Defines> rows[] = {
            {"NAME VALUE\n\nWORD", {{"NAME", "VALUE"}, {"WORD", "WORD"}}},
            {"A B C\n", {{"A", "C"}}},
            {"A 1\r\nWORD\r\n", {{"A", "1"}, {"WORD", "WORD"}}},
            {"\n \r\n", {}},
            {"", {}},
            {"X\nX 2", {{"X", "X"}, {"X", "2"}}},
        };
        for (const auto& row : rows)
        {
            Defines parsed;
            for (const auto& define : qvEditor::ShaderProgramInterfaceCallbacks::parseMacroText(row.first))
                parsed.emplace_back(text(define.first), text(define.second));
            EXPECT_EQ(parsed, row.second) << row.first;
        }
        // Shown again: name, a blank, value, a line feed.
        createAndSelect("prog");
        type(part("_MACROS_EDIT"), "NAME VALUE\n\nWORD");
        // Switching away parses the text and switching back rebuilds it from the defines, so the
        // blank line is gone and the lone word has its value written out.
        switchTab(1);
        switchTab(0);
        EXPECT_EQ(shown("_MACROS_EDIT"), "NAME VALUE\nWORD WORD\n");
    }

    TEST_F(ShaderProgramPanel, TheConfirmationsAskBeforeDeletingOrRetyping)
    {
        createAndSelect("prog");
        answerYes = false;
        click(part("_DEL"));
        // Ticking the type that the program already has asks as well; the question does not depend
        // on the type being different.
        tick(part("_PIPELINE_CHECK"), true);
        tick(part("_RAYTRACING_CHECK"), true);
        ASSERT_EQ(questions.size(), 3u);
        EXPECT_EQ(questions[0], "Deleting Shader program 'prog'.\nAre you sure ?");
        // The anchors place the popup's bottom left corner on the button's top left, so this
        // question opens above the button. Those for the types hang below their check box instead.
        EXPECT_EQ(positions[0].relativeTo, part("_DEL"));
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[0].targetAnchor, qvWinUi::TOP_LEFT);
        const std::string retype = "Changing 'prog' to another shader program type. This will reset its sources.\nAre you sure ?";
        EXPECT_EQ(questions[1], retype);
        EXPECT_EQ(questions[2], retype);
        EXPECT_EQ(positions[1].relativeTo, part("_PIPELINE_CHECK"));
        EXPECT_EQ(positions[1].popupAnchor, qvWinUi::TOP);
        EXPECT_EQ(positions[1].targetAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[2].relativeTo, part("_RAYTRACING_CHECK"));
        EXPECT_EQ(positions[2].targetAnchor, qvWinUi::BOTTOM);
        // Three answers of no must leave nothing queued for the engine.
        EXPECT_EQ(pendingRequests(), 0u);

        answerYes = true;
        tick(part("_GEOMETRY_CHECK"), true);
        runBothSides();
        EXPECT_EQ(record("prog")->type, 2);
        EXPECT_TRUE(static_cast<qvWinUi::CheckBox*>(part("_GEOMETRY_CHECK"))->isChecked());
        EXPECT_FALSE(part("_GEOMETRY_CHECK")->isEnabled());
        // The length of the default vertex text for the geometry type, where a pipeline has 373:
        // the panel has reloaded the active tab after the retyping.
        EXPECT_EQ(shown("_SOURCES_EDIT").size(), 249u);
        // The erase blanks the panel, then the item goes.
        click(part("_DEL"));
        runBothSides();
        EXPECT_EQ(record("prog"), nullptr);
        EXPECT_EQ(program("prog"), nullptr);
        EXPECT_TRUE(labels(part("_LIST")).empty());
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "");
        EXPECT_EQ(part("_SOURCES_EDIT")->getData(), nullptr);
        // The chooser that other panels use has to lose the name too, or they could still pick an
        // erased program.
        EXPECT_TRUE(labels(component("SHADER_PROGRAM_POP_UP_LISTLISTBOX")).empty());
    }

    TEST_F(ShaderProgramPanel, RenamingOntoAHeldNameLosesNothing)
    {
        createProgram("other");
        createAndSelect("prog");
        // An empty name is dropped by the panel itself, before any request is made.
        type(part("_NAME_EDIT"), "");
        click(part("_NAME_OK"));
        EXPECT_EQ(pendingRequests(), 0u);

        type(part("_NAME_EDIT"), "other");
        click(part("_NAME_OK"));
        runBothSides();
        // The renderer refuses it as well, and no reply comes back.
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::RenameShaderProgramMessage("prog", "other"));
        runBothSides();
        // And so does the tracker, should such a reply arrive.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::RenameShaderProgramMessage("prog", "other"));
        runBothSides();
        EXPECT_NE(program("prog"), nullptr);
        // Had the rename gone through, one program would have replaced the other under the shared
        // name.
        EXPECT_NE(program("other"), program("prog"));
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"other", "prog"}));
        EXPECT_NE(record("prog"), nullptr);
        EXPECT_NE(record("other"), nullptr);

        // A free name goes the whole way: renderer, record, list item and name box all follow, and
        // the old name finds nothing.
        type(part("_NAME_EDIT"), "renamed");
        click(part("_NAME_OK"));
        runBothSides();
        EXPECT_NE(program("renamed"), nullptr);
        EXPECT_EQ(record("prog"), nullptr);
        EXPECT_EQ(labels(part("_LIST")), (std::vector<std::string>{"other", "renamed"}));
        EXPECT_EQ(text(part("_NAME_EDIT")->getLabel()), "renamed");
    }

    TEST_F(ShaderProgramPanel, AfterAClearNothingIsCompiledOrOpened)
    {
        createAndSelect("prog");
        // Clearing the tracker empties the list and detaches the record from the sources box. The
        // actions below must cope with that instead of using a record that is gone.
        tracker()->clear();
        EXPECT_TRUE(labels(part("_LIST")).empty());
        EXPECT_EQ(part("_SOURCES_EDIT")->getData(), nullptr);
        click(part("_COMPILE"));
        answerDialog(absolute("stage.hlsl"));
        click(part("_SOURCES_FETCH"));
        click(part("_SAVE_BUTTON"));
        tick(part("_COMPUTE_CHECK"), true);
        switchTab(3);
        EXPECT_EQ(pendingRequests(), 0u);
        // Ticking a type without a selected program must not even ask for confirmation.
        EXPECT_TRUE(questions.empty());
    }
}
