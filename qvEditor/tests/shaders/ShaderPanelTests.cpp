/*
 * Checks what a newly opened shader panel consists of, before any shader exists: the components
 * and grids its templates expand to, the entries of its combos, the creation window that several
 * panels share, and which components carry a callback. The fixture opens panel 0 for each test, so
 * components are found by suffix under the root name "EDITOR_SHADER_0". Expected layouts are
 * tables of rows relative to that root, and the root is handed to the checkers beside them. No
 * request is expected from these tests, as the panel is read and hardly operated.
 */
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>
#include "ShaderPanelTestSupport.h"

#include <algorithm>
#include <utility>

using qvEditorTests::text;

namespace
{
    using ShaderPanel = qvEditorTests::ShaderPanelTest;
    using ShaderTemplateRow = qvEditorTests::TemplateComponentRow;

    // Goes through the panel in passes: component rows, grid rows, then the states no table
    // covers, such as disabled boxes, hidden windows and the tabs. The rows of the texture,
    // sampler and UAV tabs are left to the next test, because those three share one block.
    TEST_F(ShaderPanel, TheMainWindowTabsAndConstantBufferWindowAreExpandedAsDescribed)
    {
        EXPECT_EQ(text(panels[0]->getTitle()), "Shaders");
        EXPECT_EQ(part("")->getComponentType(), qvWinUi::WINDOW);
        // An empty suffix names the root itself, so this says that the list carries a pointer to
        // the window of its own panel. With several panels open, each list must lead back to its
        // own root and not to another one.
        EXPECT_EQ(part("_LIST")->getData(), part(""));
        const std::string root = rootOf(0);
        // A row gives suffix, type, label and parent suffix, then column, row, column span and row
        // span. _LIST with 0, 0, 2, 1 therefore lies across both columns above _ADD and _DEL. A
        // matrix edit sits one column right of its second digit, after the label: _SLOT_MATRIX_21
        // is at column 1 + 1 = 2, row 2. The null parent of _CBUFFER_GROUP leaves its parent open
        // here; the loop over the tabs below compares it.
        qvEditorTests::checkTemplateComponents(
            root, std::vector<ShaderTemplateRow>{
                      {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
                      {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
                      {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
                      {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
                      {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 2, 1},
                      {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
                      {"_NAME_CHANGE", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
                      {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 3, 0, 1, 1},
                      {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
                      {"_TYPE_GROUP", qvWinUi::GROUP_BOX, "Type", "", 1, 1, 1, 1},
                      {"_TYPE_SCENE_CHECK", qvWinUi::CHECK_BOX, "Scene", "_TYPE_GROUP", 0, 0, 1, 1},
                      {"_TYPE_POST_CHECK", qvWinUi::CHECK_BOX, "Post-process", "_TYPE_GROUP", 1, 0, 1, 1},
                      {"_TYPE_COMPUTE_CHECK", qvWinUi::CHECK_BOX, "Compute", "_TYPE_GROUP", 2, 0, 1, 1},
                      {"_TYPE_RAYTRACING_CHECK", qvWinUi::CHECK_BOX, "Raytracing", "_TYPE_GROUP", 3, 0, 1, 1},
                      {"_PROGRAM_GROUP", qvWinUi::GROUP_BOX, "Program", "", 2, 1, 2, 1},
                      {"_PROGRAM_LABEL", qvWinUi::STATIC, "-", "_PROGRAM_GROUP", 0, 0, 1, 1},
                      {"_PROGRAM_BUTTON", qvWinUi::BUTTON, "...", "_PROGRAM_GROUP", 1, 0, 1, 1},
                      {"_RES_TYPE_TABS", qvWinUi::TAB_WIN, "", "", 1, 2, 3, 1},
                      {"_CBUFFER_GROUP", qvWinUi::WINDOW, "", nullptr, 0, 0, 1, 1},
                      {"_CBUF_LIST_GROUP", qvWinUi::GROUP_BOX, "Constant Buffers", "_CBUFFER_GROUP", 0, 0, 1, 2},
                      {"_CBUF_BINDING_GROUP", qvWinUi::GROUP_BOX, "Bindings", "_CBUFFER_GROUP", 1, 0, 1, 1},
                      {"_CBUF_SLOT_GROUP", qvWinUi::GROUP_BOX, "Slots", "_CBUFFER_GROUP", 1, 1, 1, 1},
                      {"_CBUF_SLOT_PARAM_GROUP", qvWinUi::GROUP_BOX, "Slot parameters", "_CBUFFER_GROUP", 0, 2, 2, 1},
                      {"_CBUF_LIST", qvWinUi::LIST_BOX, "", "_CBUF_LIST_GROUP", 0, 0, 2, 1},
                      {"_CBUF_ADD", qvWinUi::BUTTON, "+", "_CBUF_LIST_GROUP", 0, 1, 1, 1},
                      {"_CBUF_DEL", qvWinUi::BUTTON, "-", "_CBUF_LIST_GROUP", 1, 1, 1, 1},
                      {"_CBUF_SPACE_LABEL", qvWinUi::STATIC, "Space :", "_CBUF_BINDING_GROUP", 0, 0, 1, 1},
                      {"_CBUF_SPACE_EDIT", qvWinUi::EDIT_BOX, "Space", "_CBUF_BINDING_GROUP", 1, 0, 1, 1},
                      {"_CBUF_SLOT_LABEL", qvWinUi::STATIC, "Slot :", "_CBUF_BINDING_GROUP", 0, 1, 1, 1},
                      {"_CBUF_SLOT_EDIT", qvWinUi::EDIT_BOX, "Slot", "_CBUF_BINDING_GROUP", 1, 1, 1, 1},
                      {"_CBUF_UPDATE", qvWinUi::BUTTON, "Update", "_CBUF_BINDING_GROUP", 2, 1, 1, 1},
                      {"_CBUF_SLOT_LIST", qvWinUi::LIST_BOX, "", "_CBUF_SLOT_GROUP", 0, 0, 2, 3},
                      {"_CBUF_SLOT_UP", qvWinUi::BUTTON, "^", "_CBUF_SLOT_GROUP", 2, 1, 1, 1},
                      {"_CBUF_SLOT_DOWN", qvWinUi::BUTTON, "v", "_CBUF_SLOT_GROUP", 2, 2, 1, 1},
                      {"_CBUF_SLOT_ADD", qvWinUi::BUTTON, "+", "_CBUF_SLOT_GROUP", 0, 3, 1, 1},
                      {"_CBUF_SLOT_DEL", qvWinUi::BUTTON, "-", "_CBUF_SLOT_GROUP", 1, 3, 1, 1},
                      {"_CBUF_SLOT_TYPE_LABEL", qvWinUi::STATIC, "Type :", "_CBUF_SLOT_PARAM_GROUP", 0, 0, 1, 1},
                      {"_CBUF_SLOT_TYPE_COMBO", qvWinUi::COMBO_BOX, "", "_CBUF_SLOT_PARAM_GROUP", 1, 0, 1, 1},
                      {"_SLOT_VECTOR_WIN", qvWinUi::GROUP_BOX, "Vector Parameters", "_CBUF_SLOT_PARAM_GROUP", 0, 1, 2, 1},
                      {"_SLOT_MATRIX_WIN", qvWinUi::GROUP_BOX, "Matrix parameters", "_CBUF_SLOT_PARAM_GROUP", 0, 1, 2, 1},
                      {"_SLOT_CAM_WIN", qvWinUi::GROUP_BOX, "Camera parameters", "_CBUF_SLOT_PARAM_GROUP", 0, 1, 2, 1},
                      {"_SLOT_TEX_WIN", qvWinUi::GROUP_BOX, "Texture parameters", "_CBUF_SLOT_PARAM_GROUP", 0, 1, 2, 1},
                      {"_SLOT_TIME_WIN", qvWinUi::GROUP_BOX, "Time parameters", "_CBUF_SLOT_PARAM_GROUP", 0, 1, 2, 1},
                      {"_SLOT_VECTOR_LABEL", qvWinUi::STATIC, "Vector :", "_SLOT_VECTOR_WIN", 0, 0, 1, 1},
                      {"_SLOT_VECTOR_X", qvWinUi::EDIT_BOX, "x", "_SLOT_VECTOR_WIN", 1, 0, 1, 1},
                      {"_SLOT_VECTOR_W", qvWinUi::EDIT_BOX, "w", "_SLOT_VECTOR_WIN", 4, 0, 1, 1},
                      {"_SLOT_VECTOR_OK", qvWinUi::BUTTON, "Ok", "_SLOT_VECTOR_WIN", 5, 0, 1, 1},
                      {"_SLOT_MATRIX_LABEL", qvWinUi::STATIC, "Matrix :", "_SLOT_MATRIX_WIN", 0, 0, 1, 1},
                      {"_SLOT_MATRIX_00", qvWinUi::EDIT_BOX, "m_00", "_SLOT_MATRIX_WIN", 1, 0, 1, 1},
                      {"_SLOT_MATRIX_03", qvWinUi::EDIT_BOX, "m_03", "_SLOT_MATRIX_WIN", 4, 0, 1, 1},
                      {"_SLOT_MATRIX_21", qvWinUi::EDIT_BOX, "m_21", "_SLOT_MATRIX_WIN", 2, 2, 1, 1},
                      {"_SLOT_MATRIX_33", qvWinUi::EDIT_BOX, "m_33", "_SLOT_MATRIX_WIN", 4, 3, 1, 1},
                      {"_SLOT_MATRIX_OK", qvWinUi::BUTTON, "Ok", "_SLOT_MATRIX_WIN", 5, 3, 1, 1},
                      {"_SLOT_CAM_LABEL", qvWinUi::STATIC, "Forced Camera :", "_SLOT_CAM_WIN", 0, 0, 1, 1},
                      {"_SLOT_CAM_NAME_LABEL", qvWinUi::STATIC, "-", "_SLOT_CAM_WIN", 1, 0, 1, 1},
                      {"_SLOT_CAM_SEARCH", qvWinUi::BUTTON, "...", "_SLOT_CAM_WIN", 2, 0, 1, 1},
                      {"_SLOT_TEX_LABEL", qvWinUi::STATIC, "Texture :", "_SLOT_TEX_WIN", 0, 0, 1, 1},
                      {"_SLOT_TEX_SEARCH", qvWinUi::BUTTON, "...", "_SLOT_TEX_WIN", 2, 0, 1, 1},
                      {"_SLOT_TIME_LABEL", qvWinUi::STATIC, "Modulo (Ms) :", "_SLOT_TIME_WIN", 0, 0, 1, 1},
                      {"_SLOT_TIME_EDIT", qvWinUi::EDIT_BOX, "Ms", "_SLOT_TIME_WIN", 1, 0, 1, 1},
                      {"_SLOT_TIME_OK", qvWinUi::BUTTON, "Ok", "_SLOT_TIME_WIN", 2, 0, 1, 1},
                      {"_INSTANCE_SLOT_LIST_GROUP", qvWinUi::GROUP_BOX, "", "_INSTANCE_GROUP", 0, 0, 1, 1},
                      {"_INSTANCE_PARAM_GROUP", qvWinUi::GROUP_BOX, "", "_INSTANCE_GROUP", 1, 0, 1, 1},
                      {"_INSTANCE_SLOT_LIST", qvWinUi::LIST_BOX, "", "_INSTANCE_SLOT_LIST_GROUP", 0, 0, 2, 3},
                      {"_INSTANCE_SLOT_UP", qvWinUi::BUTTON, "^", "_INSTANCE_SLOT_LIST_GROUP", 2, 1, 1, 1},
                      {"_INSTANCE_SLOT_DEL", qvWinUi::BUTTON, "-", "_INSTANCE_SLOT_LIST_GROUP", 1, 3, 1, 1},
                      {"_INSTANCE_MAX_LABEL", qvWinUi::STATIC, "Maximum instances per buffer : ", "_INSTANCE_PARAM_GROUP",
                       0, 0, 1, 1},
                      {"_INSTANCE_MAX_EDIT", qvWinUi::EDIT_BOX, "Maximum", "_INSTANCE_PARAM_GROUP", 1, 0, 1, 1},
                      {"_INSTANCE_MAX_OK", qvWinUi::BUTTON, "Ok", "_INSTANCE_PARAM_GROUP", 2, 0, 1, 1},
                      {"_INSTANCE_SLOT_TYPE_COMBO", qvWinUi::COMBO_BOX, "", "_INSTANCE_PARAM_GROUP", 1, 1, 2, 1},
                  });
        // Each row gives the column and row counts, two floats, then index and size pairs for
        // columns and for rows. In the main grid columns 0 and 3 have the sizes 200 and 100, and
        // the two between them are not listed. Indices count from 0, so in _SLOT_MATRIX_WIN column
        // 5 is the last of six and holds the Ok button, while the edits in columns 1 to 4 have no
        // size of their own.
        qvEditorTests::checkTemplateGrids(
            root, {
                      {"", 4, 3, 2.f, 2.f, {{0, 200.f}, {3, 100.f}}, {{0, 60.f}, {1, 60.f}}},
                      {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                      {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                      {"_SAVE_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                      {"_TYPE_GROUP", 4, 1, 2.f, 2.f, {}, {}},
                      {"_PROGRAM_GROUP", 2, 1, 2.f, 2.f, {{1, 24.f}}, {}},
                      {"_CBUFFER_GROUP", 2, 3, 1.f, 1.f, {{0, 200.f}}, {{0, 120.f}}},
                      {"_CBUF_SLOT_GROUP", 3, 4, 1.f, 1.f, {{0, 100.f}, {1, 100.f}, {2, 30.f}},
                       {{1, 30.f}, {2, 30.f}, {3, 30.f}}},
                      {"_CBUF_SLOT_PARAM_GROUP", 2, 2, 1.f, 1.f, {{0, 100.f}}, {{0, 35.f}}},
                      {"_SLOT_MATRIX_WIN", 6, 4, 1.f, 1.f, {{0, 100.f}, {5, 50.f}},
                       {{0, 30.f}, {1, 30.f}, {2, 30.f}, {3, 30.f}}},
                      {"_SLOT_CAM_WIN", 3, 1, 1.f, 1.f, {{0, 100.f}, {2, 50.f}}, {{0, 30.f}}},
                      {"_INSTANCE_GROUP", 2, 1, 0.f, 0.f, {{0, 200.f}}, {}},
                      {"_INSTANCE_PARAM_GROUP", 3, 2, 1.f, 1.f, {{0, 200.f}, {2, 30.f}}, {{0, 30.f}, {1, 30.f}}},
                  });
        // The four type boxes cannot be changed by the user: they are disabled here, and the test
        // of the bound actions expects no callback on the scene box.
        for (const char* check : {"_TYPE_SCENE_CHECK", "_TYPE_POST_CHECK", "_TYPE_COMPUTE_CHECK", "_TYPE_RAYTRACING_CHECK"})
            EXPECT_FALSE(part(check)->isEnabled()) << check;
        // These five boxes all occupy cell 0, 1 of _CBUF_SLOT_PARAM_GROUP, so two visible ones
        // would lie on top of each other. With no slot selected none of them may show.
        for (const char* window : {"_SLOT_VECTOR_WIN", "_SLOT_MATRIX_WIN", "_SLOT_CAM_WIN", "_SLOT_TEX_WIN", "_SLOT_TIME_WIN"})
            EXPECT_FALSE(visible(window)) << window;
        // Each tab's window holds its group, the tabs numbered in their order.
        auto* tabs = static_cast<qvWinUi::TabWindow*>(part("_RES_TYPE_TABS"));
        // Tab label and group suffix, in tab order. The position matters, as it is also the
        // expected tab id. The suffix cannot be derived from the label: "Constant Buffers" goes
        // with _CBUFFER_GROUP.
        const std::pair<const char*, const char*> tabRows[] = {{"Textures", "_TEX_GROUP"},
                                                               {"Samplers", "_SAMPLER_GROUP"},
                                                               {"UAV", "_UAV_GROUP"},
                                                               {"Constant Buffers", "_CBUFFER_GROUP"},
                                                               {"Instance Buffers", "_INSTANCE_GROUP"}};
        // Asserted, so that the test stops here on a wrong count. The loop below dereferences the
        // tab at each index and must not run past the last one.
        ASSERT_EQ(tabs->getTabCount(), 5u);
        for (uint32_t index = 0; index < 5; ++index)
        {
            qvWinUi::TabWindow::Tab* tab = tabs->getTabByIndex(index);
            EXPECT_EQ(tab->getId(), int32_t(index));
            EXPECT_EQ(text(tab->getLabel()), tabRows[index].first);
            // The group hangs under the window of its tab and not under the tab component, which
            // is why the component table could not name this parent by a suffix.
            EXPECT_EQ(part(tabRows[index].second)->getParentComponent(), tab->getAssociatedWin()) << tabRows[index].second;
        }
        // No tab has been switched yet, so the texture tab at index 0 is the one a new panel opens
        // on.
        EXPECT_EQ(tabs->getActiveTab(), tabs->getTabByIndex(0));
    }

    // The three kinds are checked against one table whose $id$ stands for the kind: with "TEX" the
    // row "_$id$_LIST" means "_TEX_LIST", and its parent becomes "_TEX_LIST_GROUP". What differs
    // between the kinds is kept in a second, small table and checked beside it.
    TEST_F(ShaderPanel, TheThreeBindingWindowsAreOneBlockWithTheirOwnTexts)
    {
        const std::string root = rootOf(0);
        // Rows that are identical for the three kinds. The placeholder appears in the parents too,
        // so a component hung under the group of another kind is noticed.
        const std::vector<ShaderTemplateRow> block = {
            {"_$id$_LIST", qvWinUi::LIST_BOX, "", "_$id$_LIST_GROUP", 0, 0, 2, 1},
            {"_$id$_ADD", qvWinUi::BUTTON, "+", "_$id$_LIST_GROUP", 0, 1, 1, 1},
            {"_$id$_DEL", qvWinUi::BUTTON, "-", "_$id$_LIST_GROUP", 1, 1, 1, 1},
            {"_$id$_SPACE_LABEL", qvWinUi::STATIC, "Space :", "_$id$_BINDING_GROUP", 0, 0, 1, 1},
            {"_$id$_SPACE_EDIT", qvWinUi::EDIT_BOX, "Space", "_$id$_BINDING_GROUP", 1, 0, 1, 1},
            {"_$id$_SLOT_LABEL", qvWinUi::STATIC, "Slot :", "_$id$_BINDING_GROUP", 0, 1, 1, 1},
            {"_$id$_SLOT_EDIT", qvWinUi::EDIT_BOX, "Slot", "_$id$_BINDING_GROUP", 1, 1, 1, 1},
            {"_$id$_UPDATE", qvWinUi::BUTTON, "Update", "_$id$_BINDING_GROUP", 2, 1, 1, 1},
            {"_$id$_SRC_NAME_LABEL", qvWinUi::STATIC, "-", "_$id$_BINDING_GROUP", 1, 2, 1, 1},
            {"_$id$_SRC_BUTTON", qvWinUi::BUTTON, "...", "_$id$_BINDING_GROUP", 2, 2, 1, 1},
        };
        // What one kind has of its own: its names, its texts and whether it shows a preview.
        struct BindingTexts
        {
            // Replaces $id$ in the shared rows and starts the suffix of the kind's own rows.
            const char* id;
            // Given separately because it does not follow from the id: the id "SAMPLERS" goes with
            // the window "_SAMPLER_GROUP".
            const char* window;
            const char* listLabel;
            const char* sourceLabel;
            // False for UAV alone, which has no preview group.
            bool preview;
        };
        const BindingTexts kinds[] = {{"TEX", "_TEX_GROUP", "Textures", "Texture :", true},
                                      {"SAMPLERS", "_SAMPLER_GROUP", "Samplers", "Sampler :", true},
                                      {"UAV", "_UAV_GROUP", "Uavs", "Resource :", false}};
        for (const BindingTexts& kind : kinds)
        {
            SCOPED_TRACE(kind.id);
            qvEditorTests::checkTemplateComponents(root, block, kind.id);
            const std::string prefix = std::string("_") + kind.id;
            // These rows take c_str() from temporary strings, which live until the end of this
            // statement. Moving the rows into a named table first would leave its pointers
            // dangling by the time the checker reads them.
            qvEditorTests::checkTemplateComponents(
                root, {{(prefix + "_LIST_GROUP").c_str(), qvWinUi::GROUP_BOX, kind.listLabel, kind.window, 0, 0, 1, 2},
                       {(prefix + "_BINDING_GROUP").c_str(), qvWinUi::GROUP_BOX, "Bindings", kind.window, 1, 0, 1, 1},
                       {(prefix + "_SRC_LABEL").c_str(), qvWinUi::STATIC, kind.sourceLabel, (prefix + "_BINDING_GROUP").c_str(),
                        0, 2, 1, 1}});
            // Only the first row carries the window's own name; the other two are expanded with
            // the id passed last. The grid of the window has two columns and two rows, and the
            // list group spans both rows on the left.
            qvEditorTests::checkTemplateGrids(root, {{kind.window, 2, 2, 1.f, 1.f, {{0, 200.f}}, {{0, 120.f}}},
                                                     {"_$id$_LIST_GROUP", 2, 2, 1.f, 1.f, {}, {{1, 30.f}}},
                                                     {"_$id$_BINDING_GROUP", 3, 3, 1.f, 1.f, {{0, 100.f}, {2, 100.f}}, {}}},
                                              kind.id);
            // The space is held as a number in a binding's record, so the edit has to accept
            // numbers only.
            EXPECT_TRUE(static_cast<qvWinUi::EditBox*>(part(prefix + "_SPACE_EDIT"))->getOnlyNumbers());
            // Looking up a component that does not exist gives null, so one comparison covers both
            // cases: TEX and SAMPLERS must have the group, UAV must not.
            EXPECT_EQ(part(prefix + "_PREVIEW_GROUP") != nullptr, kind.preview);
        }
    }

    // Each entry carries the number of its slot kind, which must agree with its place in the list
    // of labels. The selection is read before anything is chosen, so it is the one the panel
    // starts with.
    TEST_F(ShaderPanel, TheTypeCombosHoldTheSlotKindsAndStartOnTheirFirst)
    {
        auto* slotTypes = static_cast<qvWinUi::ComboBox*>(part("_CBUF_SLOT_TYPE_COMBO"));
        // The order is the expectation: the label at index i stands for kind i + 1. VECTOR is 1,
        // TARGET_SIZE is 5 and TIME, at index 13, is 14. Inserting a label in the middle shifts
        // every number after it.
        const char* const labels[] = {"VECTOR",          "MATRIX",       "CAM_CORNERS_WORLD",   "CAM_CORNERS_VIEW",
                                      "TARGET_SIZE",     "PROJECTION_PARAMS", "TEXTURE_SIZE",   "VIEW_MATRIX",
                                      "VIEW_MATRIX_INV", "PROJ_MATRIX",  "PROJ_MATRIX_INV",     "CAM_POSITION",
                                      "CAM_DIRECTION_WORLD", "TIME"};
        ASSERT_EQ(slotTypes->getEntryCount(), 14u);
        // The kinds count from 1, hence labels[number - 1]. The number is stored in the data
        // pointer itself and is no address, so it is cast back to an integer and must not be
        // dereferenced. No kind is 0, which would look like an entry without data.
        for (uintptr_t number = 1; number <= 14; ++number)
        {
            qvWinUi::ComboBox::Entry* entry = slotTypes->getEntryPerLabel(labels[number - 1]);
            ASSERT_NE(entry, nullptr) << labels[number - 1];
            EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->getAttachedData()), number);
        }
        EXPECT_EQ(shownEntry(slotTypes), "VECTOR");
        auto* instanceTypes = static_cast<qvWinUi::ComboBox*>(part("_INSTANCE_SLOT_TYPE_COMBO"));
        ASSERT_EQ(instanceTypes->getEntryCount(), 1u);
        EXPECT_EQ(shownEntry(instanceTypes), "WORLD_MATRIX");
        // The same scheme as for the constant buffer slots: the only instance kind has the number
        // 1.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(instanceTypes->getCurrentSelection()->getAttachedData()), 1u);
        // The instance kind's action is empty: choosing it posts nothing.
        choose(instanceTypes, "WORLD_MATRIX");
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // The creation window is looked up by a name without a panel number, so there is one for all
    // shader panels. The second panel must find it in place and leave it as it is.
    TEST_F(ShaderPanel, TheFirstPanelBuildsTheSharedCreationWindowAndTheSecondReusesIt)
    {
        qvWinUi::Component* window = component("EDITOR_VALIDATION_SHADER_CREATION");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window->getLabel()), "Shader Creation");
        auto* explorer = as<qvWinUi::FileExplorer>("EDITOR_SHADER_EXPLO");
        ASSERT_NE(explorer, nullptr);
        EXPECT_EQ(explorer->getParentComponent(), window);
        // Asserted because filter 0 is read next.
        ASSERT_EQ(explorer->getFilterCount(), 1u);
        EXPECT_EQ(text(explorer->getFilter(0).label), "Shader Decl Files");
        EXPECT_EQ(text(explorer->getFilter(0).extension), "qvsh");
        EXPECT_TRUE(explorer->getFollowSelfDir());
        // The fixture sets the instance counter back before it opens panel 0, so the number of
        // this one is certain to be 1, whatever tests ran before.
        qvEditor::Interface* second = open(qvEditor::INTERFACE_CONTAINER_TYPE_SHADER);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(text(second->getRoot()->getComponentName()), "EDITOR_SHADER_1");
        // The same pointer as before the second panel was opened: the window was neither rebuilt
        // nor replaced. The filter count says the same of the explorer, as setting it up again
        // would add the filter a second time.
        EXPECT_EQ(component("EDITOR_VALIDATION_SHADER_CREATION"), window);
        EXPECT_EQ(explorer->getFilterCount(), 1u);
    }
}

namespace
{
    // Every action the panel binds, counted on its components: clicks, list and combo selections and the
    // tab switch. Edits, labels, groups and check boxes get none.
    TEST_F(ShaderPanel, ExactlyTheFortyFourActionsOfTheBindingTableAreBound)
    {
        const std::string root = rootOf(0);
        qvWinUi::ComponentManager* manager = qvWinUi::MainSystem::getInstance()->getComponentManager();
        std::vector<std::string> bound;
        // The manager is walked by index until it returns null, which ends the loop. It lists the
        // components of the whole program, so the panel's own have to be picked out by name.
        for (unsigned int index = 0; qvWinUi::Component* made = manager->getByIndex(index); ++index)
        {
            const std::string name = text(made->getComponentName());
            // Keeps the names that begin with the root. The shared explorer "EDITOR_SHADER_EXPLO"
            // drops out, since it differs from "EDITOR_SHADER_0" right after the last underscore.
            if (name.compare(0, root.size(), root) != 0)
                continue;
            bool hasAction = false;
            // The callback asked for depends on the type: lists and combos act on selection, the
            // tab window on a switch, the rest on a click. A list that had just a click callback
            // would not be counted.
            if (made->getComponentType() == qvWinUi::LIST_BOX)
                hasAction = bool(static_cast<qvWinUi::ListBox*>(made)->getSelectionCallback());
            else if (made->getComponentType() == qvWinUi::COMBO_BOX)
                hasAction = bool(static_cast<qvWinUi::ComboBox*>(made)->getSelectionCallback());
            else if (made->getComponentType() == qvWinUi::TAB_WIN)
                hasAction = bool(static_cast<qvWinUi::TabWindow*>(made)->getTabSwitchCallback());
            else
                hasAction = bool(made->getClickCallback());
            // The suffix is kept, not just a count, so that a wrong total can be printed with the
            // names behind it.
            if (hasAction)
                bound.push_back(name.substr(root.size()));
        }
        EXPECT_EQ(bound.size(), 44u) << ::testing::PrintToString(bound);
        // One or two examples of the types that must stay without an action. A correct total alone
        // would not show that an action had moved from a button to an edit.
        for (const char* unbound : {"_NAME_EDIT", "_TEX_SPACE_EDIT", "_TYPE_SCENE_CHECK", "_SLOT_VECTOR_X", "_PROGRAM_LABEL"})
            EXPECT_EQ(std::count(bound.begin(), bound.end(), std::string(unbound)), 0) << unbound;
    }
}
