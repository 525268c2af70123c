/*
 * Checks what the pass window descriptions become once they are loaded. The fixture loads the
 * windows under one base name; the first test then compares the resulting components with two
 * tables, one for type, text, parent and cell, the other for the grid of each window and group
 * box. Names in the tables are suffixes, and the base name goes in front of them for a lookup. The
 * second test loads the same descriptions again under another base name and checks that the two
 * sets stay apart. Nothing is clicked, so callbacks play no part here.
 */
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>
#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/compositors/passes/PassWindowLayouts.h>

namespace
{
    using qvEditorTests::TemplateComponentRow;
    using qvEditorTests::TemplateGridRow;

    // Stands in front of the suffixes in the tables: with "_CLEAR_WIN" it gives
    // "EDITOR_COMPOSITOR_0_CLEAR_WIN". The second test spells out the full name
    // "EDITOR_COMPOSITOR_0_SCENE_DEPTH_BUTTON", so changing this constant alone would make that
    // lookup miss.
    constexpr const char* PASS_TEMPLATE_ROOT = "EDITOR_COMPOSITOR_0";

    // The seven pass windows as their descriptions list them, loaded under one base name.
    class PassWindowTemplates : public qvEditorTests::ResourcePanelTest
    {
    protected:
        // Googletest builds a new fixture and runs this before each test, so both tests start with
        // the windows of the first base name already loaded.
        void SetUp() override
        {
            // Googletest calls only the most derived SetUp, so the base fixture's preparation
            // would be skipped without this explicit call. It comes first because the load below
            // works with what that fixture sets up.
            ResourcePanelTest::SetUp();
            // The second test counts on this load for its first set of windows and adds only the
            // second one itself.
            qvEditor::loadPassWindows(PASS_TEMPLATE_ROOT);
        }
    };

    // Builds the row sizes of a grid whose rows are all 30 high, as pairs of row index and size. A
    // count of 2 gives {0, 30} and {1, 30}; a count of 0 gives an empty list. The clear group
    // writes its list by hand because its rows differ: 30, 12, 8, 12, 30, 30.
    std::vector<std::pair<uint32_t, float>> passTemplateRowsOf(uint32_t count)
    {
        std::vector<std::pair<uint32_t, float>> rows;
        // The index counts from zero and goes first in the pair, the same form as the handwritten
        // size lists in the grid table.
        for (uint32_t row = 0; row < count; ++row)
            rows.emplace_back(row, 30.f);
        return rows;
    }

    // Goes from the inside out: first the components within the windows, then the grids that give
    // their cells a meaning, and last the top-level windows, which have no parent or cell to list
    // in the first table.
    TEST_F(PassWindowTemplates, TheSevenWindowsAreExpandedAsDescribedAndHidden)
    {
        // Each row holds the suffix, type, text and parent suffix, then column, row, columns
        // spanned and rows spanned. "_CLEAR_INDEX_EDIT" with 1, 5, 4, 1 covers columns 1 to 4 of
        // row 5, which leaves column 5 to its "Ok" button. Copy texts exactly when editing: most
        // windows with a camera label write "Cam : " with a trailing space, while the post process
        // window writes "Cam :" without one.
        const std::vector<TemplateComponentRow> parts = {
            {"_CLEAR_GROUP", qvWinUi::GROUP_BOX, "Clear Pass", "_CLEAR_WIN", 0, 0, 1, 1},
            {"_CLEAR_COLOR_CHECK", qvWinUi::CHECK_BOX, "Clear color", "_CLEAR_GROUP", 0, 0, 2, 1},
            {"_CLEAR_DEPTH_CHECK", qvWinUi::CHECK_BOX, "Clear depth", "_CLEAR_GROUP", 2, 0, 2, 1},
            // Described without a text: it keeps the toolkit's default window title.
            {"_CLEAR_SPLIT1", qvWinUi::WINDOW, "QvWinUi::Window", "_CLEAR_GROUP", 0, 2, 5, 1},
            {"_CLEAR_COLOR_LABEL", qvWinUi::STATIC, "Color :", "_CLEAR_GROUP", 0, 4, 1, 1},
            {"_CLEAR_R_EDIT", qvWinUi::EDIT_BOX, "R", "_CLEAR_GROUP", 1, 4, 1, 1},
            {"_CLEAR_G_EDIT", qvWinUi::EDIT_BOX, "G", "_CLEAR_GROUP", 2, 4, 1, 1},
            {"_CLEAR_B_EDIT", qvWinUi::EDIT_BOX, "B", "_CLEAR_GROUP", 3, 4, 1, 1},
            {"_CLEAR_A_EDIT", qvWinUi::EDIT_BOX, "A", "_CLEAR_GROUP", 4, 4, 1, 1},
            {"_CLEAR_COLOR_BUTTON", qvWinUi::BUTTON, "Ok", "_CLEAR_GROUP", 5, 4, 1, 1},
            {"_CLEAR_INDEX_LABEL", qvWinUi::STATIC, "Color Index :", "_CLEAR_GROUP", 0, 5, 1, 1},
            {"_CLEAR_INDEX_EDIT", qvWinUi::EDIT_BOX, "Id", "_CLEAR_GROUP", 1, 5, 4, 1},
            {"_CLEAR_INDEX_BUTTON", qvWinUi::BUTTON, "Ok", "_CLEAR_GROUP", 5, 5, 1, 1},
            {"_COMPUTE_GROUP", qvWinUi::GROUP_BOX, "Compute Pass", "_COMPUTE_WIN", 0, 0, 1, 1},
            {"_COMPUTE_SHADER_LABEL", qvWinUi::STATIC, "Shader :", "_COMPUTE_GROUP", 0, 0, 1, 1},
            {"_COMPUTE_SHADER_NAME_LABEL", qvWinUi::STATIC, "-", "_COMPUTE_GROUP", 1, 0, 3, 1},
            {"_COMPUTE_SHADER_BUTTON", qvWinUi::BUTTON, "...", "_COMPUTE_GROUP", 4, 0, 1, 1},
            {"_COMPUTE_THREADS_LABEL", qvWinUi::STATIC, "Threads :", "_COMPUTE_GROUP", 0, 1, 1, 1},
            {"_COMPUTE_X_EDIT", qvWinUi::EDIT_BOX, "x", "_COMPUTE_GROUP", 1, 1, 1, 1},
            {"_COMPUTE_Y_EDIT", qvWinUi::EDIT_BOX, "y", "_COMPUTE_GROUP", 2, 1, 1, 1},
            {"_COMPUTE_Z_EDIT", qvWinUi::EDIT_BOX, "z", "_COMPUTE_GROUP", 3, 1, 1, 1},
            {"_COMPUTE_THREADS_BUTTON", qvWinUi::BUTTON, "Ok", "_COMPUTE_GROUP", 4, 1, 1, 1},
            {"_INSTANCING_GROUP", qvWinUi::GROUP_BOX, "Instancing Pass", "_INSTANCING_WIN", 0, 0, 1, 1},
            {"_INSTANCING_SHADER_LABEL", qvWinUi::STATIC, "Shader :", "_INSTANCING_GROUP", 0, 0, 1, 1},
            {"_INSTANCING_SHADER_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 0, 1, 1},
            {"_INSTANCING_SHADER_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 0, 1, 1},
            {"_INSTANCING_CAM_LABEL", qvWinUi::STATIC, "Cam : ", "_INSTANCING_GROUP", 0, 4, 1, 1},
            {"_INSTANCING_CAM_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 4, 1, 1},
            {"_INSTANCING_CAM_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 4, 1, 1},
            {"_INSTANCING_BLEND_LABEL", qvWinUi::STATIC, "Blend State :", "_INSTANCING_GROUP", 0, 1, 1, 1},
            {"_INSTANCING_BLEND_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 1, 1, 1},
            {"_INSTANCING_BLEND_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 1, 1, 1},
            {"_INSTANCING_RASTER_LABEL", qvWinUi::STATIC, "Raster State :", "_INSTANCING_GROUP", 0, 2, 1, 1},
            {"_INSTANCING_RASTER_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 2, 1, 1},
            {"_INSTANCING_RASTER_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 2, 1, 1},
            {"_INSTANCING_DEPTH_LABEL", qvWinUi::STATIC, "Depth State :", "_INSTANCING_GROUP", 0, 3, 1, 1},
            {"_INSTANCING_DEPTH_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 3, 1, 1},
            {"_INSTANCING_DEPTH_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 3, 1, 1},
            {"_INSTANCING_MESH_LABEL", qvWinUi::STATIC, "Mesh :", "_INSTANCING_GROUP", 0, 5, 1, 1},
            {"_INSTANCING_MESH_NAME_LABEL", qvWinUi::STATIC, "-", "_INSTANCING_GROUP", 1, 5, 1, 1},
            {"_INSTANCING_MESH_BUTTON", qvWinUi::BUTTON, "...", "_INSTANCING_GROUP", 2, 5, 1, 1},
            {"_INSTANCING_NUMBER_LABEL", qvWinUi::STATIC, "Number :", "_INSTANCING_GROUP", 0, 6, 1, 1},
            {"_INSTANCING_NUMBER_EDIT", qvWinUi::EDIT_BOX, "", "_INSTANCING_GROUP", 1, 6, 1, 1},
            {"_INSTANCING_NUMBER_BUTTON", qvWinUi::BUTTON, "Ok", "_INSTANCING_GROUP", 2, 6, 1, 1},
            {"_MONO_GROUP", qvWinUi::GROUP_BOX, "Mono Material Pass", "_MONO_WIN", 0, 0, 1, 1},
            {"_MONO_SHADER_LABEL", qvWinUi::STATIC, "Shader :", "_MONO_GROUP", 0, 0, 1, 1},
            {"_MONO_SHADER_NAME_LABEL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 0, 3, 1},
            {"_MONO_SHADER_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 0, 1, 1},
            {"_MONO_RQ_CHECK", qvWinUi::CHECK_BOX, "RQ Interval :", "_MONO_GROUP", 0, 6, 1, 1},
            {"_MONO_RQ_MIN", qvWinUi::EDIT_BOX, "m", "_MONO_GROUP", 1, 6, 1, 1},
            {"_MONO_RQ_LABEL2", qvWinUi::STATIC, "-", "_MONO_GROUP", 2, 6, 1, 1},
            {"_MONO_RQ_MAX", qvWinUi::EDIT_BOX, "M", "_MONO_GROUP", 3, 6, 1, 1},
            {"_MONO_RQ_INTERVAL_BUTTON", qvWinUi::BUTTON, "Ok", "_MONO_GROUP", 4, 6, 1, 1},
            {"_MONO_RQ_SPECIAL_CHECK", qvWinUi::CHECK_BOX, "Named RQ :", "_MONO_GROUP", 0, 7, 3, 1},
            {"_MONO_RQ_SPECIAL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 7, 3, 1},
            {"_MONO_RQ_SPECIAL_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 7, 1, 1},
            {"_MONO_TRANSPARENT", qvWinUi::CHECK_BOX, "Transparent", "_MONO_GROUP", 0, 5, 3, 1},
            {"_MONO_CAM_LABEL", qvWinUi::STATIC, "Cam : ", "_MONO_GROUP", 0, 4, 1, 1},
            {"_MONO_CAM_NAME_LABEL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 4, 3, 1},
            {"_MONO_CAM_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 4, 1, 1},
            {"_MONO_BLEND_LABEL", qvWinUi::STATIC, "Blend State :", "_MONO_GROUP", 0, 1, 1, 1},
            {"_MONO_BLEND_NAME_LABEL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 1, 3, 1},
            {"_MONO_BLEND_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 1, 1, 1},
            {"_MONO_RASTER_LABEL", qvWinUi::STATIC, "Raster State :", "_MONO_GROUP", 0, 2, 1, 1},
            {"_MONO_RASTER_NAME_LABEL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 2, 3, 1},
            {"_MONO_RASTER_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 2, 1, 1},
            {"_MONO_DEPTH_LABEL", qvWinUi::STATIC, "Depth State :", "_MONO_GROUP", 0, 3, 1, 1},
            {"_MONO_DEPTH_NAME_LABEL", qvWinUi::STATIC, "-", "_MONO_GROUP", 1, 3, 3, 1},
            {"_MONO_DEPTH_BUTTON", qvWinUi::BUTTON, "...", "_MONO_GROUP", 4, 3, 1, 1},
            {"_POST_GROUP", qvWinUi::GROUP_BOX, "Post Process Pass", "_POST_WIN", 0, 0, 1, 1},
            {"_POST_SHADER_LABEL", qvWinUi::STATIC, "Shader :", "_POST_GROUP", 0, 0, 1, 1},
            {"_POST_SHADER_NAME_LABEL", qvWinUi::STATIC, "-", "_POST_GROUP", 1, 0, 1, 1},
            {"_POST_SHADER_BUTTON", qvWinUi::BUTTON, "...", "_POST_GROUP", 2, 0, 1, 1},
            {"_POST_BLEND_LABEL", qvWinUi::STATIC, "Blend State :", "_POST_GROUP", 0, 1, 1, 1},
            {"_POST_BLEND_NAME_LABEL", qvWinUi::STATIC, "-", "_POST_GROUP", 1, 1, 1, 1},
            {"_POST_BLEND_BUTTON", qvWinUi::BUTTON, "...", "_POST_GROUP", 2, 1, 1, 1},
            {"_POST_CAM_LABEL", qvWinUi::STATIC, "Cam :", "_POST_GROUP", 0, 2, 1, 1},
            {"_POST_CAM_NAME_LABEL", qvWinUi::STATIC, "-", "_POST_GROUP", 1, 2, 1, 1},
            {"_POST_CAM_BUTTON", qvWinUi::BUTTON, "...", "_POST_GROUP", 2, 2, 1, 1},
            {"_POST_BACK", qvWinUi::CHECK_BOX, "Back process", "_POST_GROUP", 0, 3, 2, 1},
            {"_RAYTRACING_GROUP", qvWinUi::GROUP_BOX, "Raytracing Pass", "_RAYTRACING_WIN", 0, 0, 1, 1},
            {"_RAYTRACING_SHADER_LABEL", qvWinUi::STATIC, "Raygen / Miss :", "_RAYTRACING_GROUP", 0, 0, 1, 1},
            {"_RAYTRACING_SHADER_NAME_LABEL", qvWinUi::STATIC, "-", "_RAYTRACING_GROUP", 1, 0, 1, 1},
            {"_RAYTRACING_SHADER_BUTTON", qvWinUi::BUTTON, "...", "_RAYTRACING_GROUP", 2, 0, 1, 1},
            {"_RAYTRACING_RQ_LABEL", qvWinUi::STATIC, "Named RQ :", "_RAYTRACING_GROUP", 0, 1, 1, 1},
            {"_RAYTRACING_RQ_NAME_LABEL", qvWinUi::STATIC, "-", "_RAYTRACING_GROUP", 1, 1, 1, 1},
            {"_RAYTRACING_RQ_BUTTON", qvWinUi::BUTTON, "...", "_RAYTRACING_GROUP", 2, 1, 1, 1},
            {"_RAYTRACING_WIDTH_LABEL", qvWinUi::STATIC, "Width :", "_RAYTRACING_GROUP", 0, 2, 1, 1},
            {"_RAYTRACING_WIDTH_EDIT", qvWinUi::EDIT_BOX, "width", "_RAYTRACING_GROUP", 1, 2, 2, 1},
            {"_RAYTRACING_HEIGHT_LABEL", qvWinUi::STATIC, "Height :", "_RAYTRACING_GROUP", 0, 3, 1, 1},
            {"_RAYTRACING_HEIGHT_EDIT", qvWinUi::EDIT_BOX, "height", "_RAYTRACING_GROUP", 1, 3, 2, 1},
            {"_RAYTRACING_DEPTH_LABEL", qvWinUi::STATIC, "Depth :", "_RAYTRACING_GROUP", 0, 4, 1, 1},
            {"_RAYTRACING_DEPTH_EDIT", qvWinUi::EDIT_BOX, "depth", "_RAYTRACING_GROUP", 1, 4, 2, 1},
            {"_RAYTRACING_RECURSION_LABEL", qvWinUi::STATIC, "Max recursion :", "_RAYTRACING_GROUP", 0, 5, 1, 1},
            {"_RAYTRACING_RECURSION_EDIT", qvWinUi::EDIT_BOX, "max", "_RAYTRACING_GROUP", 1, 5, 2, 1},
            {"_RAYTRACING_UPDATE_BUTTON", qvWinUi::BUTTON, "Update", "_RAYTRACING_GROUP", 0, 6, 1, 1},
            {"_SCENE_GROUP", qvWinUi::GROUP_BOX, "Scene Pass", "_SCENE_WIN", 0, 0, 1, 1},
            {"_SCENE_RQ_CHECK", qvWinUi::CHECK_BOX, "RQ interval :", "_SCENE_GROUP", 0, 5, 1, 1},
            {"_SCENE_RQ_MIN", qvWinUi::EDIT_BOX, "m", "_SCENE_GROUP", 1, 5, 1, 1},
            {"_SCENE_RQ_LABEL2", qvWinUi::STATIC, "-", "_SCENE_GROUP", 2, 5, 1, 1},
            {"_SCENE_RQ_MAX", qvWinUi::EDIT_BOX, "M", "_SCENE_GROUP", 3, 5, 1, 1},
            {"_SCENE_RQ_INTERVAL_BUTTON", qvWinUi::BUTTON, "Ok", "_SCENE_GROUP", 4, 5, 1, 1},
            {"_SCENE_RQ_SPECIAL_CHECK", qvWinUi::CHECK_BOX, "Named RQ :", "_SCENE_GROUP", 0, 6, 1, 1},
            {"_SCENE_RQ_SPECIAL", qvWinUi::STATIC, "-", "_SCENE_GROUP", 1, 6, 3, 1},
            {"_SCENE_RQ_SPECIAL_BUTTON", qvWinUi::BUTTON, "...", "_SCENE_GROUP", 4, 6, 1, 1},
            {"_SCENE_TRANSPARENT", qvWinUi::CHECK_BOX, "Transparent", "_SCENE_GROUP", 0, 4, 5, 1},
            {"_SCENE_CAM_LABEL", qvWinUi::STATIC, "Cam : ", "_SCENE_GROUP", 0, 3, 1, 1},
            {"_SCENE_CAM_NAME_LABEL", qvWinUi::STATIC, "-", "_SCENE_GROUP", 1, 3, 3, 1},
            {"_SCENE_CAM_BUTTON", qvWinUi::BUTTON, "...", "_SCENE_GROUP", 4, 3, 1, 1},
            {"_SCENE_BLEND_LABEL", qvWinUi::STATIC, "Blend State :", "_SCENE_GROUP", 0, 0, 1, 1},
            {"_SCENE_BLEND_NAME_LABEL", qvWinUi::STATIC, "-", "_SCENE_GROUP", 1, 0, 3, 1},
            {"_SCENE_BLEND_BUTTON", qvWinUi::BUTTON, "...", "_SCENE_GROUP", 4, 0, 1, 1},
            {"_SCENE_RASTER_LABEL", qvWinUi::STATIC, "Raster State :", "_SCENE_GROUP", 0, 1, 1, 1},
            {"_SCENE_RASTER_NAME_LABEL", qvWinUi::STATIC, "-", "_SCENE_GROUP", 1, 1, 3, 1},
            {"_SCENE_RASTER_BUTTON", qvWinUi::BUTTON, "...", "_SCENE_GROUP", 4, 1, 1, 1},
            {"_SCENE_DEPTH_LABEL", qvWinUi::STATIC, "Depth State :", "_SCENE_GROUP", 0, 2, 1, 1},
            {"_SCENE_DEPTH_NAME_LABEL", qvWinUi::STATIC, "-", "_SCENE_GROUP", 1, 2, 3, 1},
            {"_SCENE_DEPTH_BUTTON", qvWinUi::BUTTON, "...", "_SCENE_GROUP", 4, 2, 1, 1},
        };
        // The base name goes along because the rows hold suffixes only. The seven windows appear
        // in this table just as parents of their group boxes, so their own state is left to the
        // loop at the end of the test.
        qvEditorTests::checkTemplateComponents(PASS_TEMPLATE_ROOT, parts);
        // Each row holds the suffix, the number of columns, the number of rows, two floats, and
        // then the listed sizes by column and by row. A window is a single cell filled by its
        // group box and lists no sizes. A size list may leave indices out: "_COMPUTE_GROUP" has
        // columns 0 to 4 but names only 0 and 4, so columns 1 to 3 have no entry, while both of
        // its rows do.
        const std::vector<TemplateGridRow> grids = {
            {"_CLEAR_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_CLEAR_GROUP", 6, 6, 2.f, 2.f, {{0, 100.f}, {5, 30.f}},
             {{0, 30.f}, {1, 12.f}, {2, 8.f}, {3, 12.f}, {4, 30.f}, {5, 30.f}}},
            {"_COMPUTE_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_COMPUTE_GROUP", 5, 2, 2.f, 2.f, {{0, 100.f}, {4, 30.f}}, passTemplateRowsOf(2)},
            {"_INSTANCING_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_INSTANCING_GROUP", 3, 7, 2.f, 2.f, {{0, 100.f}, {2, 30.f}}, passTemplateRowsOf(7)},
            {"_MONO_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_MONO_GROUP", 5, 8, 2.f, 2.f, {{0, 100.f}, {2, 30.f}, {4, 30.f}}, passTemplateRowsOf(8)},
            {"_POST_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_POST_GROUP", 3, 4, 2.f, 2.f, {{0, 100.f}, {2, 30.f}}, passTemplateRowsOf(4)},
            {"_RAYTRACING_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_RAYTRACING_GROUP", 3, 7, 2.f, 2.f, {{0, 100.f}, {2, 30.f}}, passTemplateRowsOf(7)},
            {"_SCENE_WIN", 1, 1, 0.f, 0.f, {}, {}},
            {"_SCENE_GROUP", 5, 8, 2.f, 2.f, {{0, 100.f}, {2, 30.f}, {4, 30.f}}, passTemplateRowsOf(8)},
        };
        // The two tables depend on each other. "_MONO_RQ_SPECIAL_BUTTON" sits at column 4, row 7,
        // which is the last cell of the 5 by 8 grid of "_MONO_GROUP"; taking a row or column out
        // of a grid therefore means moving components in the first table too.
        qvEditorTests::checkTemplateGrids(PASS_TEMPLATE_ROOT, grids);

        // These are the names that the first table uses as parents of the group boxes. A new pass
        // window needs an entry here as well as in both tables, or its type, parent and visibility
        // go unchecked.
        for (const char* window : {"_CLEAR_WIN", "_COMPUTE_WIN", "_INSTANCING_WIN", "_MONO_WIN", "_POST_WIN",
                                   "_RAYTRACING_WIN", "_SCENE_WIN"})
        {
            // The root is wrapped in a std::string first because two character pointers cannot be
            // joined with a plus sign.
            qvWinUi::Component* made = component(std::string(PASS_TEMPLATE_ROOT) + window);
            // An assertion that ends the test, since the following lines dereference the pointer.
            // The streamed suffix tells which of the windows failed.
            ASSERT_NE(made, nullptr) << window;
            EXPECT_EQ(made->getComponentType(), qvWinUi::WINDOW) << window;
            // Loading alone attaches a window to nothing: it has no parent component at this
            // point, unlike the group box inside it.
            EXPECT_EQ(made->getParentComponent(), nullptr) << window;
            // The windows start hidden. If they were loaded visible, all seven would be up at once
            // before a pass had been chosen to decide which one applies.
            EXPECT_FALSE(made->getVisibility()) << window;
        }
    }

    // Each placeholder is replaced where it stands, so a second panel's windows are its own.
    TEST_F(PassWindowTemplates, ASecondBaseNameGivesWindowsOfItsOwn)
    {
        // The fixture has already loaded the first set, so this second load has to add components
        // next to the existing ones instead of renaming or reusing them.
        qvEditor::loadPassWindows("EDITOR_COMPOSITOR_1");
        // Looked up only after the second load, so the check also covers that the first set is
        // still there under its old name.
        qvWinUi::Component* first = component("EDITOR_COMPOSITOR_0_SCENE_DEPTH_BUTTON");
        qvWinUi::Component* second = component("EDITOR_COMPOSITOR_1_SCENE_DEPTH_BUTTON");
        // Both pointers are tested before they are compared: if just one of them were null, the
        // inequality below would hold without proving anything.
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Two names leading to one component would mean that the panels share a button, and a
        // change made in one would show in the other.
        EXPECT_NE(first, second);
        // The component's own name is not enough. A button with the new name could still hang
        // under the first panel's group box if the base name had been replaced in the name but not
        // in the parent reference.
        EXPECT_EQ(second->getParentComponent(), component("EDITOR_COMPOSITOR_1_SCENE_GROUP"));
    }
}
