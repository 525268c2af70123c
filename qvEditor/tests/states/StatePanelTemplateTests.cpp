/*
 * Opens a depth-stencil, a raster and a sampler panel, one per test, and compares the component
 * tree and grid layouts that were built with tables written out here. The fixture prepares the
 * creators so that the opened panel carries number 0, which makes component names such as
 * "EDITOR_RASTER_0_FILL_COMBO" predictable. The three tests hand their tables to checkPanel, which
 * opens the panel, checks its title, root window and list box, then lets the shared template
 * checkers walk the rows. No resource is created and no request is posted, so what is compared is
 * the template as it stands right after opening.
 */
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>
#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/states/DepthStencilStateInterface.h>
#include <qvEditor/states/RasterStateInterface.h>
#include <qvEditor/states/SamplerInterface.h>

namespace
{
    // The three state panels' templates as their descriptions list them, checked on panel 0 of each.
    class StatePanelTemplates : public qvEditorTests::ResourcePanelTest
    {
    protected:
        // Three steps for the three kinds: the base fixture, the instance counters, then the
        // creators. A test body can open a panel only after this, because open() is given nothing
        // but a container type.
        void SetUp() override
        {
            // The base part comes first here and last in TearDown, so the state panels' own setup
            // lives entirely inside the base fixture's lifetime.
            ResourcePanelTest::SetUp();
            // The counters are static and outlast a test, and the number at the end of a root name
            // comes from them. Starting again from zero is what lets the tests ask for
            // "EDITOR_DEPTH_0"; with a count left over from an earlier test the panel would have a
            // higher number and the lookups by name would miss it.
            qvEditor::DepthStencilStateInterfaceCreator::resetInstanceCounter();
            qvEditor::RasterStateInterfaceCreator::resetInstanceCounter();
            qvEditor::SamplerInterfaceCreator::resetInstanceCounter();
            // Registration ties a container type to the class that builds its panel, so it has to
            // precede the open() call in checkPanel.
            qvEditor::DepthStencilStateInterface::registerCreator();
            qvEditor::RasterStateInterface::registerCreator();
            qvEditor::SamplerInterface::registerCreator();
        }

        // Undoes SetUp in reverse: panels, then the trackers, then the base fixture.
        void TearDown() override
        {
            // The panels are released before the trackers are killed, so no panel held here
            // outlives the tracker of its kind.
            panels.clear();
            // The trackers are singletons reached through static calls. Killing them keeps the
            // names and values known in one test from showing up in the next one.
            qvEditor::DepthStencilStateUiDataTracker::kill();
            qvEditor::RasterStateUiDataTracker::kill();
            qvEditor::SamplerUiDataTracker::kill();
            // Last, since the steps above still work on panels and singletons that were set up on
            // top of the base fixture.
            ResourcePanelTest::TearDown();
        }

        // The common body of the three tests. The root is the full name of the panel's window, and
        // the tables hold suffixes to it: with root "EDITOR_DEPTH_0", the row "_DEPTH_MASK_COMBO"
        // stands for "EDITOR_DEPTH_0_DEPTH_MASK_COMBO". The title is expected in two places, on
        // the interface and on the root window.
        void checkPanel(qvEditor::INTERFACE_CONTAINER_TYPE type, const std::string& root, const char* title,
                        const std::vector<qvEditorTests::TemplateComponentRow>& components,
                        const std::vector<qvEditorTests::TemplateGridRow>& grids)
        {
            qvEditor::Interface* panel = open(type);
            // A fatal check, because the next line dereferences the panel. It leaves checkPanel at
            // once, and the tests do nothing after calling it.
            ASSERT_NE(panel, nullptr);
            // The title is turned into a std::string first, so the comparison with the char
            // pointer is on the characters and not on addresses.
            EXPECT_EQ(qvEditorTests::text(panel->getTitle()), title);
            // The root is not a row of the component table, so its type and label are checked here
            // by hand.
            EXPECT_EQ(component(root)->getComponentType(), qvWinUi::WINDOW);
            EXPECT_EQ(qvEditorTests::text(component(root)->getLabel()), title);
            // The list box carries a pointer to the panel's root window as its data. This link is
            // not part of a table row, so a template change that drops it would show up here and
            // not in the checks below.
            EXPECT_EQ(component(root + "_LIST")->getData(), component(root));
            // Components before grids: the grid rows name group boxes that are themselves rows of
            // the component table, so a missing group is reported first as a component.
            qvEditorTests::checkTemplateComponents(root, components);
            qvEditorTests::checkTemplateGrids(root, grids);
        }
    };

    // The largest of the three templates, and the one with groups nested two deep: the front and
    // back face groups sit inside the stencil group, which has its own grid.
    TEST_F(StatePanelTemplates, TheDepthStencilTemplateIsExpandedAsDescribed)
    {
        // A component row gives suffix, type, label, parent suffix, then column, row, columns
        // spanned and rows spanned. A grid row gives the suffix, the column and row counts, two
        // more layout values, then the columns and rows with a set size as index and size pairs.
        // For example "_STENCIL_GROUP" has 4 columns and 4 rows: column 0 is 100 wide, column 3 is
        // 50, rows 0 to 2 are 30 high, and row 3, which holds the two face groups side by side,
        // has no size listed.
        checkPanel(qvEditor::INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL, "EDITOR_DEPTH_0", "Depth Stencil States",
                   {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 4},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 2, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 3, 0, 1, 1},
            {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_DEPTH_GROUP", qvWinUi::GROUP_BOX, "Depth", "", 1, 1, 3, 1},
            {"_DEPTH_ENABLE_CHECK", qvWinUi::CHECK_BOX, "Enable Depth", "_DEPTH_GROUP", 0, 0, 1, 1},
            {"_DEPTH_MASK_LABEL", qvWinUi::STATIC, "Write mask :", "_DEPTH_GROUP", 0, 1, 1, 1},
            {"_DEPTH_MASK_COMBO", qvWinUi::COMBO_BOX, "", "_DEPTH_GROUP", 1, 1, 1, 1},
            {"_DEPTH_FUNCTION_LABEL", qvWinUi::STATIC, "Function :", "_DEPTH_GROUP", 0, 2, 1, 1},
            {"_DEPTH_FUNCTION_COMBO", qvWinUi::COMBO_BOX, "", "_DEPTH_GROUP", 1, 2, 1, 1},
            {"_STENCIL_GROUP", qvWinUi::GROUP_BOX, "Stencil", "", 1, 2, 3, 1},
            {"_STENCIL_ENABLE_CHECK", qvWinUi::CHECK_BOX, "Enable Stencil", "_STENCIL_GROUP", 0, 0, 1, 1},
            {"_STENCIL_R_MASK_LABEL", qvWinUi::STATIC, "Read Mask :", "_STENCIL_GROUP", 0, 1, 1, 1},
            {"_STENCIL_R_MASK_EDIT", qvWinUi::EDIT_BOX, "", "_STENCIL_GROUP", 1, 1, 2, 1},
            {"_STENCIL_R_MASK_BUTTON", qvWinUi::BUTTON, "OK", "_STENCIL_GROUP", 3, 1, 1, 1},
            {"_STENCIL_W_MASK_LABEL", qvWinUi::STATIC, "Write mask :", "_STENCIL_GROUP", 0, 2, 1, 1},
            {"_STENCIL_W_MASK_EDIT", qvWinUi::EDIT_BOX, "", "_STENCIL_GROUP", 1, 2, 2, 1},
            {"_STENCIL_W_MASK_BUTTON", qvWinUi::BUTTON, "OK", "_STENCIL_GROUP", 3, 2, 1, 1},
            {"_STENCIL_F_GROUP", qvWinUi::GROUP_BOX, "Front faces", "_STENCIL_GROUP", 0, 3, 2, 1},
            {"_STENCIL_F_FAIL2_LABEL", qvWinUi::STATIC, "Both fail :", "_STENCIL_F_GROUP", 0, 0, 1, 1},
            {"_STENCIL_F_FAIL2_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_F_GROUP", 1, 0, 1, 1},
            {"_STENCIL_F_FAIL1_LABEL", qvWinUi::STATIC, "Depth fail :", "_STENCIL_F_GROUP", 0, 1, 1, 1},
            {"_STENCIL_F_FAIL1_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_F_GROUP", 1, 1, 1, 1},
            {"_STENCIL_F_PASS_LABEL", qvWinUi::STATIC, "Both pass :", "_STENCIL_F_GROUP", 0, 2, 1, 1},
            {"_STENCIL_F_PASS_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_F_GROUP", 1, 2, 1, 1},
            {"_STENCIL_F_FUNCTION_LABEL", qvWinUi::STATIC, "Function :", "_STENCIL_F_GROUP", 0, 3, 1, 1},
            {"_STENCIL_F_FUNCTION_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_F_GROUP", 1, 3, 1, 1},
            {"_STENCIL_B_GROUP", qvWinUi::GROUP_BOX, "Back faces", "_STENCIL_GROUP", 2, 3, 2, 1},
            {"_STENCIL_B_FAIL2_LABEL", qvWinUi::STATIC, "Both fail :", "_STENCIL_B_GROUP", 0, 0, 1, 1},
            {"_STENCIL_B_FAIL2_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_B_GROUP", 1, 0, 1, 1},
            {"_STENCIL_B_FAIL1_LABEL", qvWinUi::STATIC, "Depth fail :", "_STENCIL_B_GROUP", 0, 1, 1, 1},
            {"_STENCIL_B_FAIL1_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_B_GROUP", 1, 1, 1, 1},
            {"_STENCIL_B_PASS_LABEL", qvWinUi::STATIC, "Both pass :", "_STENCIL_B_GROUP", 0, 2, 1, 1},
            {"_STENCIL_B_PASS_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_B_GROUP", 1, 2, 1, 1},
            {"_STENCIL_B_FUNCTION_LABEL", qvWinUi::STATIC, "Function :", "_STENCIL_B_GROUP", 0, 3, 1, 1},
            {"_STENCIL_B_FUNCTION_COMBO", qvWinUi::COMBO_BOX, "", "_STENCIL_B_GROUP", 1, 3, 1, 1},
                   },
                   {
                       {"", 4, 4, 2.f, 2.f, {{0, 200.f}, {3, 80.f}}, {{0, 65.f}, {1, 130.f}, {2, 290.f}}},
                       {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                       {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                       {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                       {"_DEPTH_GROUP", 2, 3, 2.f, 2.f, {{0, 100.f}}, {}},
                       {"_STENCIL_GROUP", 4, 4, 2.f, 2.f, {{0, 100.f}, {3, 50.f}}, {{0, 30.f}, {1, 30.f}, {2, 30.f}}},
                       {"_STENCIL_F_GROUP", 2, 4, 2.f, 2.f, {{0, 100.f}}, {}},
                       {"_STENCIL_B_GROUP", 2, 4, 2.f, 2.f, {{0, 100.f}}, {}},
                   });
    }

    // Shares the list, naming and saving blocks with the depth-stencil template, down to the
    // "_NAME_OK" and "_SAVE" suffixes. The sampler template names these two buttons differently.
    TEST_F(StatePanelTemplates, TheRasterTemplateIsExpandedAsDescribed)
    {
        // The number edits start with a value as their label, "0" for the depth bias and "0.0" for
        // the clamp and the scale, where other edits start with a caption or nothing. In the root
        // grid the options take column 1 of row 2 and the parameters columns 2 and 3, so together
        // they fill the width beside the list, which spans the 4 rows of column 0.
        checkPanel(qvEditor::INTERFACE_CONTAINER_TYPE_RASTER_STATE, "EDITOR_RASTER_0", "Raster States",
                   {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 4},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 2, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_OK", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 3, 0, 1, 1},
            {"_SAVE", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_MODES_GROUP", qvWinUi::GROUP_BOX, "Modes", "", 1, 1, 3, 1},
            {"_FILL_LABEL", qvWinUi::STATIC, "Fill mode : ", "_MODES_GROUP", 0, 0, 1, 1},
            {"_FILL_COMBO", qvWinUi::COMBO_BOX, "", "_MODES_GROUP", 1, 0, 1, 1},
            {"_CULL_LABEL", qvWinUi::STATIC, "Cull mode : ", "_MODES_GROUP", 0, 1, 1, 1},
            {"_CULL_COMBO", qvWinUi::COMBO_BOX, "", "_MODES_GROUP", 1, 1, 1, 1},
            {"_OPTS_GROUP", qvWinUi::GROUP_BOX, "Options", "", 1, 2, 1, 1},
            {"_CCW_CHECK", qvWinUi::CHECK_BOX, "Front counter clockwise", "_OPTS_GROUP", 0, 0, 1, 1},
            {"_DEPTH_CLIP_CHECK", qvWinUi::CHECK_BOX, "Depth clip", "_OPTS_GROUP", 0, 1, 1, 1},
            {"_SCISSOR_CHECK", qvWinUi::CHECK_BOX, "Enable scissors", "_OPTS_GROUP", 0, 2, 1, 1},
            {"_MS_CHECK", qvWinUi::CHECK_BOX, "Enable multi-sampling", "_OPTS_GROUP", 0, 3, 1, 1},
            {"_AA_CHECK", qvWinUi::CHECK_BOX, "Enable line anti-aliasing", "_OPTS_GROUP", 0, 4, 1, 1},
            {"_PARAMS_GROUP", qvWinUi::GROUP_BOX, "Parameters", "", 2, 2, 2, 1},
            {"_DEPTH_BIAS_GROUP", qvWinUi::STATIC, "Depth bias :", "_PARAMS_GROUP", 0, 0, 1, 1},
            {"_DEPTH_BIAS_EDIT", qvWinUi::EDIT_BOX, "0", "_PARAMS_GROUP", 1, 0, 1, 1},
            {"_DEPTH_BIAS_BUTTON", qvWinUi::BUTTON, "OK", "_PARAMS_GROUP", 2, 0, 1, 1},
            {"_BIAS_CLAMP_LABEL", qvWinUi::STATIC, "Bias clamp :", "_PARAMS_GROUP", 0, 1, 1, 1},
            {"_BIAS_CLAMP_EDIT", qvWinUi::EDIT_BOX, "0.0", "_PARAMS_GROUP", 1, 1, 1, 1},
            {"_BIAS_CLAMP_BUTTON", qvWinUi::BUTTON, "OK", "_PARAMS_GROUP", 2, 1, 1, 1},
            {"_SCALE_BIAS_LABEL", qvWinUi::STATIC, "Scale bias :", "_PARAMS_GROUP", 0, 2, 1, 1},
            {"_SCALE_BIAS_EDIT", qvWinUi::EDIT_BOX, "0.0", "_PARAMS_GROUP", 1, 2, 1, 1},
            {"_SCALE_BIAS_BUTTON", qvWinUi::BUTTON, "OK", "_PARAMS_GROUP", 2, 2, 1, 1},
                   },
                   {
                       {"", 4, 4, 2.f, 2.f, {{0, 200.f}, {3, 80.f}}, {{0, 65.f}, {1, 100.f}, {2, 150.f}}},
                       {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                       {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                       {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                       {"_MODES_GROUP", 2, 2, 2.f, 2.f, {{0, 100.f}}, {}},
                       {"_OPTS_GROUP", 1, 5, 2.f, 2.f, {}, {}},
                       {"_PARAMS_GROUP", 3, 3, 2.f, 2.f, {{0, 100.f}, {2, 50.f}}, {}},
                   });
    }

    // The sampler panel has a root grid of its own, 5 columns by 6 rows, and its buttons are
    // called "_NAME_BUTTON" and "_SAVE_BUTTON". Code or tests that build a name from a suffix
    // can't take the suffixes of the other two kinds for these.
    TEST_F(StatePanelTemplates, TheSamplerTemplateIsExpandedAsDescribed)
    {
        // Spans have to add up to the grid they sit in. The border group has 13 columns: the label
        // takes 0 to 2, the four edits two each from 3 to 10, and the button 11 and 12. In the LOD
        // group of 5 columns the bias edit covers 1 to 3, under the minimum, dash and maximum,
        // which leaves column 4 to both "Ok" buttons. Changing one span means moving its
        // neighbours and the column count too.
        checkPanel(qvEditor::INTERFACE_CONTAINER_TYPE_SAMPLER, "EDITOR_SAMPLER_0", "Samplers",
                   {
            {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 6},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 3, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_BUTTON", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 4, 0, 1, 1},
            {"_SAVE_BUTTON", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_FILTER_GROUP", qvWinUi::GROUP_BOX, "Filtering", "", 1, 1, 4, 1},
            {"_FILTER_COMBO", qvWinUi::COMBO_BOX, "", "_FILTER_GROUP", 0, 0, 1, 1},
            {"_ADDRESS_GROUP", qvWinUi::GROUP_BOX, "Address Modes", "", 1, 2, 2, 1},
            {"_ADDRESS_STATIC_U", qvWinUi::STATIC, "U :", "_ADDRESS_GROUP", 0, 0, 1, 1},
            {"_ADDRESS_COMBO_U", qvWinUi::COMBO_BOX, "", "_ADDRESS_GROUP", 1, 0, 1, 1},
            {"_ADDRESS_STATIC_V", qvWinUi::STATIC, "V :", "_ADDRESS_GROUP", 0, 1, 1, 1},
            {"_ADDRESS_COMBO_V", qvWinUi::COMBO_BOX, "", "_ADDRESS_GROUP", 1, 1, 1, 1},
            {"_ADDRESS_STATIC_W", qvWinUi::STATIC, "W :", "_ADDRESS_GROUP", 0, 2, 1, 1},
            {"_ADDRESS_COMBO_W", qvWinUi::COMBO_BOX, "", "_ADDRESS_GROUP", 1, 2, 1, 1},
            {"_LOD_GROUP", qvWinUi::GROUP_BOX, "LOD", "", 3, 2, 2, 1},
            {"_LOD_LEVELS_LABEL", qvWinUi::STATIC, "Levels :", "_LOD_GROUP", 0, 0, 1, 1},
            {"_LOD_LEVELS_MIN_EDIT", qvWinUi::EDIT_BOX, "Min", "_LOD_GROUP", 1, 0, 1, 1},
            {"_LOD_LEVELS_LABEL-", qvWinUi::STATIC, "-", "_LOD_GROUP", 2, 0, 1, 1},
            {"_LOD_LEVELS_MAX_EDIT", qvWinUi::EDIT_BOX, "Max", "_LOD_GROUP", 3, 0, 1, 1},
            {"_LOD_LEVELS_OK", qvWinUi::BUTTON, "Ok", "_LOD_GROUP", 4, 0, 1, 1},
            {"_LOD_BIAS_LABEL", qvWinUi::STATIC, "Bias :", "_LOD_GROUP", 0, 1, 1, 1},
            {"_LOD_BIAS_EDIT", qvWinUi::EDIT_BOX, "Bias", "_LOD_GROUP", 1, 1, 3, 1},
            {"_LOD_BIAS_OK", qvWinUi::BUTTON, "Ok", "_LOD_GROUP", 4, 1, 1, 1},
            {"_LOD_ANI_LABEL", qvWinUi::STATIC, "Anisotropy :", "_LOD_GROUP", 0, 2, 1, 1},
            {"_LOD_ANI_COMBO", qvWinUi::COMBO_BOX, "", "_LOD_GROUP", 1, 2, 4, 1},
            {"_COMP_GROUP", qvWinUi::GROUP_BOX, "Comparison", "", 1, 3, 4, 1},
            {"_COMP_COMBO", qvWinUi::COMBO_BOX, "", "_COMP_GROUP", 0, 0, 1, 1},
            {"_BORDER_GROUP", qvWinUi::GROUP_BOX, "Border Color", "", 1, 4, 4, 1},
            {"_BORDER_LABEL", qvWinUi::STATIC, "Color (RGBA) :", "_BORDER_GROUP", 0, 0, 3, 1},
            {"_BORDER_EDIT_R", qvWinUi::EDIT_BOX, "R", "_BORDER_GROUP", 3, 0, 2, 1},
            {"_BORDER_EDIT_G", qvWinUi::EDIT_BOX, "G", "_BORDER_GROUP", 5, 0, 2, 1},
            {"_BORDER_EDIT_B", qvWinUi::EDIT_BOX, "B", "_BORDER_GROUP", 7, 0, 2, 1},
            {"_BORDER_EDIT_A", qvWinUi::EDIT_BOX, "A", "_BORDER_GROUP", 9, 0, 2, 1},
            {"_BORDER_OK", qvWinUi::BUTTON, "Ok", "_BORDER_GROUP", 11, 0, 2, 1},
                   },
                   {
                       {"", 5, 6, 2.f, 2.f, {{0, 200.f}, {1, 100.f}, {4, 100.f}},
                        {{0, 65.f}, {1, 65.f}, {2, 130.f}, {3, 65.f}, {4, 65.f}}},
                       {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                       {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                       {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                       {"_FILTER_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                       {"_ADDRESS_GROUP", 2, 3, 2.f, 2.f, {{0, 100.f}}, {}},
                       {"_LOD_GROUP", 5, 3, 2.f, 2.f, {{0, 100.f}, {2, 30.f}, {4, 50.f}}, {}},
                       {"_COMP_GROUP", 1, 1, 2.f, 2.f, {}, {}},
                       {"_BORDER_GROUP", 13, 1, 2.f, 2.f, {}, {}},
                   });
    }
}
