/*
 * Describes, as plain data, the grid and the components of the seven pass windows of a compositor
 * panel. Each builder returns one window: its suffixes and title, its column and row counts, the
 * tracks with a set size, and its components with their cell and span. passWindowLayouts gathers
 * the seven into one list that is built once and then shared. The suffixes tie this data to the
 * tables that bind and refresh the windows, so a suffix renamed here has to be renamed there too.
 */
#include <qvEditor/compositors/passes/PassWindowLayouts.h>

namespace qvEditor
{
    namespace
    {
        // The component types, given as the second value of each component entry. The rest of an
        // entry is its suffix, its text, then column, row, columns spanned and rows spanned, with
        // cells counted from 0.
        constexpr const char* STATIC = "STATIC";
        constexpr const char* BUTTON = "BUTTON";
        constexpr const char* CHECK = "CHECK_BOX";
        constexpr const char* EDIT = "EDIT_BOX";
        constexpr const char* WINDOW = "WINDOW";

        // Rows of one height, from the first: the windows whose rows are all alike.
        std::vector<PassWindowTrack> rowsOf(uint32_t count, uint32_t size)
        {
            // rowsOf(2, 30) gives {0, 30} and {1, 30}. Callers pass the same count as the window's
            // row count, so every row gets a size; change the two together.
            std::vector<PassWindowTrack> tracks;
            for (uint32_t index = 0; index < count; ++index)
                tracks.push_back({index, size});
            return tracks;
        }

        // The rows differ in height here, so they are written out instead of coming from rowsOf:
        // 30 for the switches, 12 + 8 + 12 for the separator with its margins, and 30 for each of
        // the two value rows, 122 in all.
        PassWindowLayout clearWindow()
        {
            // Six columns: captions in column 0, the four colour boxes in columns 1 to 4 and the
            // "Ok" buttons in column 5. The index box spans 4 columns from column 1, so it ends
            // where the A box ends and leaves column 5 to its button. Rows 1 and 3 hold no
            // component and serve as margins.
            return {"_CLEAR_WIN",
                    "_CLEAR_GROUP",
                    "Clear Pass",
                    6,
                    6,
                    {{0, 100}, {5, 30}},
                    {{0, 30}, {1, 12}, {2, 8}, {3, 12}, {4, 30}, {5, 30}},
                    {
                        {"_CLEAR_COLOR_CHECK", CHECK, "Clear color", 0, 0, 2, 1},
                        {"_CLEAR_DEPTH_CHECK", CHECK, "Clear depth", 2, 0, 2, 1},
                        // An empty window between the switches and the values.
                        {"_CLEAR_SPLIT1", WINDOW, nullptr, 0, 2, 5, 1},
                        {"_CLEAR_COLOR_LABEL", STATIC, "Color :", 0, 4, 1, 1},
                        {"_CLEAR_R_EDIT", EDIT, "R", 1, 4, 1, 1},
                        {"_CLEAR_G_EDIT", EDIT, "G", 2, 4, 1, 1},
                        {"_CLEAR_B_EDIT", EDIT, "B", 3, 4, 1, 1},
                        {"_CLEAR_A_EDIT", EDIT, "A", 4, 4, 1, 1},
                        {"_CLEAR_COLOR_BUTTON", BUTTON, "Ok", 5, 4, 1, 1},
                        {"_CLEAR_INDEX_LABEL", STATIC, "Color Index :", 0, 5, 1, 1},
                        {"_CLEAR_INDEX_EDIT", EDIT, "Id", 1, 5, 4, 1},
                        {"_CLEAR_INDEX_BUTTON", BUTTON, "Ok", 5, 5, 1, 1},
                    }};
        }

        // The thread boxes x, y and z set the column count: one column each between the caption
        // and the button makes five. The shader's name label spans those same three columns, which
        // keeps both buttons in column 4, the one sized 30.
        PassWindowLayout computeWindow()
        {
            return {"_COMPUTE_WIN",
                    "_COMPUTE_GROUP",
                    "Compute Pass",
                    5,
                    2,
                    {{0, 100}, {4, 30}},
                    rowsOf(2, 30),
                    {
                        {"_COMPUTE_SHADER_LABEL", STATIC, "Shader :", 0, 0, 1, 1},
                        {"_COMPUTE_SHADER_NAME_LABEL", STATIC, "-", 1, 0, 3, 1},
                        {"_COMPUTE_SHADER_BUTTON", BUTTON, "...", 4, 0, 1, 1},
                        {"_COMPUTE_THREADS_LABEL", STATIC, "Threads :", 0, 1, 1, 1},
                        {"_COMPUTE_X_EDIT", EDIT, "x", 1, 1, 1, 1},
                        {"_COMPUTE_Y_EDIT", EDIT, "y", 2, 1, 1, 1},
                        {"_COMPUTE_Z_EDIT", EDIT, "z", 3, 1, 1, 1},
                        {"_COMPUTE_THREADS_BUTTON", BUTTON, "Ok", 4, 1, 1, 1},
                    }};
        }

        // The camera row is listed before the state rows although it lies below them.
        PassWindowLayout instancingWindow()
        {
            // Position comes from the numbers in an entry and not from its place in the list. From
            // top to bottom the rows are shader, blend, raster, depth, camera, mesh and number.
            // Moving a row therefore means changing the row number in its label, its value and its
            // button alike. The "-" in the name labels is the same text a refresh with
            // PASS_SETTING_SHOWN_NAME_OR_DASH writes for an empty name.
            return {"_INSTANCING_WIN",
                    "_INSTANCING_GROUP",
                    "Instancing Pass",
                    3,
                    7,
                    {{0, 100}, {2, 30}},
                    rowsOf(7, 30),
                    {
                        {"_INSTANCING_SHADER_LABEL", STATIC, "Shader :", 0, 0, 1, 1},
                        {"_INSTANCING_SHADER_NAME_LABEL", STATIC, "-", 1, 0, 1, 1},
                        {"_INSTANCING_SHADER_BUTTON", BUTTON, "...", 2, 0, 1, 1},
                        {"_INSTANCING_CAM_LABEL", STATIC, "Cam : ", 0, 4, 1, 1},
                        {"_INSTANCING_CAM_NAME_LABEL", STATIC, "-", 1, 4, 1, 1},
                        {"_INSTANCING_CAM_BUTTON", BUTTON, "...", 2, 4, 1, 1},
                        {"_INSTANCING_BLEND_LABEL", STATIC, "Blend State :", 0, 1, 1, 1},
                        {"_INSTANCING_BLEND_NAME_LABEL", STATIC, "-", 1, 1, 1, 1},
                        {"_INSTANCING_BLEND_BUTTON", BUTTON, "...", 2, 1, 1, 1},
                        {"_INSTANCING_RASTER_LABEL", STATIC, "Raster State :", 0, 2, 1, 1},
                        {"_INSTANCING_RASTER_NAME_LABEL", STATIC, "-", 1, 2, 1, 1},
                        {"_INSTANCING_RASTER_BUTTON", BUTTON, "...", 2, 2, 1, 1},
                        {"_INSTANCING_DEPTH_LABEL", STATIC, "Depth State :", 0, 3, 1, 1},
                        {"_INSTANCING_DEPTH_NAME_LABEL", STATIC, "-", 1, 3, 1, 1},
                        {"_INSTANCING_DEPTH_BUTTON", BUTTON, "...", 2, 3, 1, 1},
                        {"_INSTANCING_MESH_LABEL", STATIC, "Mesh :", 0, 5, 1, 1},
                        {"_INSTANCING_MESH_NAME_LABEL", STATIC, "-", 1, 5, 1, 1},
                        {"_INSTANCING_MESH_BUTTON", BUTTON, "...", 2, 5, 1, 1},
                        {"_INSTANCING_NUMBER_LABEL", STATIC, "Number :", 0, 6, 1, 1},
                        {"_INSTANCING_NUMBER_EDIT", EDIT, nullptr, 1, 6, 1, 1},
                        {"_INSTANCING_NUMBER_BUTTON", BUTTON, "Ok", 2, 6, 1, 1},
                    }};
        }

        // The named render-queue check box and its label share columns 1 and 2 of the last row.
        PassWindowLayout monoWindow()
        {
            // The interval row needs five columns: check box, minimum, dash, maximum and button.
            // Column 2 is sized 30 because in that row it holds just the dash. The name labels of
            // the other rows span columns 1 to 3, across both boxes and the dash, so the "..."
            // buttons line up with the interval's "Ok" in column 4. From the top the rows are
            // shader, blend, raster, depth, camera, transparent, interval and named queue.
            return {"_MONO_WIN",
                    "_MONO_GROUP",
                    "Mono Material Pass",
                    5,
                    8,
                    {{0, 100}, {2, 30}, {4, 30}},
                    rowsOf(8, 30),
                    {
                        {"_MONO_SHADER_LABEL", STATIC, "Shader :", 0, 0, 1, 1},
                        {"_MONO_SHADER_NAME_LABEL", STATIC, "-", 1, 0, 3, 1},
                        {"_MONO_SHADER_BUTTON", BUTTON, "...", 4, 0, 1, 1},
                        {"_MONO_RQ_CHECK", CHECK, "RQ Interval :", 0, 6, 1, 1},
                        {"_MONO_RQ_MIN", EDIT, "m", 1, 6, 1, 1},
                        {"_MONO_RQ_LABEL2", STATIC, "-", 2, 6, 1, 1},
                        {"_MONO_RQ_MAX", EDIT, "M", 3, 6, 1, 1},
                        {"_MONO_RQ_INTERVAL_BUTTON", BUTTON, "Ok", 4, 6, 1, 1},
                        {"_MONO_RQ_SPECIAL_CHECK", CHECK, "Named RQ :", 0, 7, 3, 1},
                        {"_MONO_RQ_SPECIAL", STATIC, "-", 1, 7, 3, 1},
                        {"_MONO_RQ_SPECIAL_BUTTON", BUTTON, "...", 4, 7, 1, 1},
                        {"_MONO_TRANSPARENT", CHECK, "Transparent", 0, 5, 3, 1},
                        {"_MONO_CAM_LABEL", STATIC, "Cam : ", 0, 4, 1, 1},
                        {"_MONO_CAM_NAME_LABEL", STATIC, "-", 1, 4, 3, 1},
                        {"_MONO_CAM_BUTTON", BUTTON, "...", 4, 4, 1, 1},
                        {"_MONO_BLEND_LABEL", STATIC, "Blend State :", 0, 1, 1, 1},
                        {"_MONO_BLEND_NAME_LABEL", STATIC, "-", 1, 1, 3, 1},
                        {"_MONO_BLEND_BUTTON", BUTTON, "...", 4, 1, 1, 1},
                        {"_MONO_RASTER_LABEL", STATIC, "Raster State :", 0, 2, 1, 1},
                        {"_MONO_RASTER_NAME_LABEL", STATIC, "-", 1, 2, 3, 1},
                        {"_MONO_RASTER_BUTTON", BUTTON, "...", 4, 2, 1, 1},
                        {"_MONO_DEPTH_LABEL", STATIC, "Depth State :", 0, 3, 1, 1},
                        {"_MONO_DEPTH_NAME_LABEL", STATIC, "-", 1, 3, 3, 1},
                        {"_MONO_DEPTH_BUTTON", BUTTON, "...", 4, 3, 1, 1},
                    }};
        }

        // Three columns are enough, since no row has more than a caption, a name and a button.
        PassWindowLayout postWindow()
        {
            // The last row has no button, so its check box takes columns 0 and 1 and has more room
            // for its text than the 100 of column 0 alone.
            return {"_POST_WIN",
                    "_POST_GROUP",
                    "Post Process Pass",
                    3,
                    4,
                    {{0, 100}, {2, 30}},
                    rowsOf(4, 30),
                    {
                        {"_POST_SHADER_LABEL", STATIC, "Shader :", 0, 0, 1, 1},
                        {"_POST_SHADER_NAME_LABEL", STATIC, "-", 1, 0, 1, 1},
                        {"_POST_SHADER_BUTTON", BUTTON, "...", 2, 0, 1, 1},
                        {"_POST_BLEND_LABEL", STATIC, "Blend State :", 0, 1, 1, 1},
                        {"_POST_BLEND_NAME_LABEL", STATIC, "-", 1, 1, 1, 1},
                        {"_POST_BLEND_BUTTON", BUTTON, "...", 2, 1, 1, 1},
                        {"_POST_CAM_LABEL", STATIC, "Cam :", 0, 2, 1, 1},
                        {"_POST_CAM_NAME_LABEL", STATIC, "-", 1, 2, 1, 1},
                        {"_POST_CAM_BUTTON", BUTTON, "...", 2, 2, 1, 1},
                        {"_POST_BACK", CHECK, "Back process", 0, 3, 2, 1},
                    }};
        }

        // The first two rows choose names and have a button each. The four number rows share the
        // single "Update" button in row 6.
        PassWindowLayout raytracingWindow()
        {
            // With no button of their own, the number boxes span columns 1 and 2 up to the right
            // edge. Four boxes are also as many as one PassSettingRow can list
            // (MAX_SETTING_PARTS), so a fifth number couldn't be added to the same row of settings
            // without raising that limit.
            return {"_RAYTRACING_WIN",
                    "_RAYTRACING_GROUP",
                    "Raytracing Pass",
                    3,
                    7,
                    {{0, 100}, {2, 30}},
                    rowsOf(7, 30),
                    {
                        {"_RAYTRACING_SHADER_LABEL", STATIC, "Raygen / Miss :", 0, 0, 1, 1},
                        {"_RAYTRACING_SHADER_NAME_LABEL", STATIC, "-", 1, 0, 1, 1},
                        {"_RAYTRACING_SHADER_BUTTON", BUTTON, "...", 2, 0, 1, 1},
                        {"_RAYTRACING_RQ_LABEL", STATIC, "Named RQ :", 0, 1, 1, 1},
                        {"_RAYTRACING_RQ_NAME_LABEL", STATIC, "-", 1, 1, 1, 1},
                        {"_RAYTRACING_RQ_BUTTON", BUTTON, "...", 2, 1, 1, 1},
                        {"_RAYTRACING_WIDTH_LABEL", STATIC, "Width :", 0, 2, 1, 1},
                        {"_RAYTRACING_WIDTH_EDIT", EDIT, "width", 1, 2, 2, 1},
                        {"_RAYTRACING_HEIGHT_LABEL", STATIC, "Height :", 0, 3, 1, 1},
                        {"_RAYTRACING_HEIGHT_EDIT", EDIT, "height", 1, 3, 2, 1},
                        {"_RAYTRACING_DEPTH_LABEL", STATIC, "Depth :", 0, 4, 1, 1},
                        {"_RAYTRACING_DEPTH_EDIT", EDIT, "depth", 1, 4, 2, 1},
                        {"_RAYTRACING_RECURSION_LABEL", STATIC, "Max recursion :", 0, 5, 1, 1},
                        {"_RAYTRACING_RECURSION_EDIT", EDIT, "max", 1, 5, 2, 1},
                        {"_RAYTRACING_UPDATE_BUTTON", BUTTON, "Update", 0, 6, 1, 1},
                    }};
        }

        // Row 7 stays empty; the interval check box reads with a lower-case i, unlike the mono window's.
        PassWindowLayout sceneWindow()
        {
            // The columns match the mono window's, but there is no shader row, so each shared row
            // lies one higher: blend is row 0 here and row 1 there, the named queue row 6 here and
            // row 7 there. The named queue's check box keeps to column 0, with its label in
            // columns 1 to 3. The transparent check box has its row to itself and spans all five
            // columns.
            return {"_SCENE_WIN",
                    "_SCENE_GROUP",
                    "Scene Pass",
                    5,
                    8,
                    {{0, 100}, {2, 30}, {4, 30}},
                    rowsOf(8, 30),
                    {
                        {"_SCENE_RQ_CHECK", CHECK, "RQ interval :", 0, 5, 1, 1},
                        {"_SCENE_RQ_MIN", EDIT, "m", 1, 5, 1, 1},
                        {"_SCENE_RQ_LABEL2", STATIC, "-", 2, 5, 1, 1},
                        {"_SCENE_RQ_MAX", EDIT, "M", 3, 5, 1, 1},
                        {"_SCENE_RQ_INTERVAL_BUTTON", BUTTON, "Ok", 4, 5, 1, 1},
                        {"_SCENE_RQ_SPECIAL_CHECK", CHECK, "Named RQ :", 0, 6, 1, 1},
                        {"_SCENE_RQ_SPECIAL", STATIC, "-", 1, 6, 3, 1},
                        {"_SCENE_RQ_SPECIAL_BUTTON", BUTTON, "...", 4, 6, 1, 1},
                        {"_SCENE_TRANSPARENT", CHECK, "Transparent", 0, 4, 5, 1},
                        {"_SCENE_CAM_LABEL", STATIC, "Cam : ", 0, 3, 1, 1},
                        {"_SCENE_CAM_NAME_LABEL", STATIC, "-", 1, 3, 3, 1},
                        {"_SCENE_CAM_BUTTON", BUTTON, "...", 4, 3, 1, 1},
                        {"_SCENE_BLEND_LABEL", STATIC, "Blend State :", 0, 0, 1, 1},
                        {"_SCENE_BLEND_NAME_LABEL", STATIC, "-", 1, 0, 3, 1},
                        {"_SCENE_BLEND_BUTTON", BUTTON, "...", 4, 0, 1, 1},
                        {"_SCENE_RASTER_LABEL", STATIC, "Raster State :", 0, 1, 1, 1},
                        {"_SCENE_RASTER_NAME_LABEL", STATIC, "-", 1, 1, 3, 1},
                        {"_SCENE_RASTER_BUTTON", BUTTON, "...", 4, 1, 1, 1},
                        {"_SCENE_DEPTH_LABEL", STATIC, "Depth State :", 0, 2, 1, 1},
                        {"_SCENE_DEPTH_NAME_LABEL", STATIC, "-", 1, 2, 3, 1},
                        {"_SCENE_DEPTH_BUTTON", BUTTON, "...", 4, 2, 1, 1},
                    }};
        }
    }

    // The returned reference stays valid until the program's static objects are destroyed, so
    // callers may keep pointers to the layouts, which can't be changed through it.
    const std::vector<PassWindowLayout>& passWindowLayouts()
    {
        // Built on the first call; the language makes this initialisation happen once even when
        // several threads call at the same time. The order is that of PASS_WINDOW_KINDS, and each
        // layout's first suffix equals the window suffix of the kind at the same place, for
        // example "_COMPUTE_WIN" at index 1. A new window needs a builder above and an entry here.
        static const std::vector<PassWindowLayout> layouts{clearWindow(),      computeWindow(),    instancingWindow(),
                                                           monoWindow(),       postWindow(),       raytracingWindow(),
                                                           sceneWindow()};
        return layouts;
    }
}
