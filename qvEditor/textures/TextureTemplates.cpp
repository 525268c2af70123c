/*
 * Describes the texture panel and its three small windows as JSON text: a flat list of children,
 * then layouts that place them by name. A renamed element must therefore change in both parts. The
 * panel's text becomes JSON only once its $...$ marks are replaced, and the list group that its
 * grid names has to come from $listGroupChildren$. In the tools group each row hangs on an earlier
 * one, so removing an element means re-anchoring its followers; offsets add up, the name box at 0
 * + 8 = 8 and the type label below it at 8 - 8 = 0.
 */
#include <qvEditor/textures/TextureInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name; the list group is the shared frame's, the naming sits in the
    // tools group, which places its rows below each other.
    const char* const TextureInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Textures"},
    "children": [
        $listGroupChildren$,
        {"name": "$basename$_PREV_GROUP", "type": "GROUP_BOX", "label": "Preview"},
        {"name": "$basename$_PREV_MIP_STATIC", "type": "STATIC", "label": "Mip :"},
        {"name": "$basename$_PREV_MIP_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_PREV_WIN", "type": "WINDOW", "label": ""},
        {"name": "$basename$_TOOLS_GROUP", "type": "GROUP_BOX", "label": "Tools"},
        {"name": "$basename$_NAME_STATIC", "type": "STATIC", "label": "Naming", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"},
        {"name": "$basename$_NAME_BUTTON", "type": "BUTTON", "label": "Change"},
        {"name": "$basename$_TYPE_STATIC", "type": "STATIC", "label": "Type", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_TYPE_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_RENDER_FLAG_STATIC", "type": "STATIC", "label": "Render flag", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_RENDER_FLAG_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_INFO_STATIC", "type": "STATIC", "label": "Information", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_GAMMA_CHECK", "type": "CHECK_BOX", "label": "Gamma Correct"},
        {"name": "$basename$_DIMS_STATIC", "type": "STATIC", "label": "Dimensions :", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_DIMS_INFO", "type": "STATIC", "label": "-", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_FORMAT_STATIC", "type": "STATIC", "label": "Format :", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_FORMAT_INFO", "type": "STATIC", "label": "-", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_MIPS_STATIC", "type": "STATIC", "label": "Mips :", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_MIPS_INFO", "type": "STATIC", "label": "- / -", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_ACTION_STATIC", "type": "STATIC", "label": "Actions", "alignHorizontal": "TOP_LEFT"},
        {"name": "$basename$_MIPS_BUTTON", "type": "BUTTON", "label": "Generate Mips"},
        {"name": "$basename$_IRR_BUTTON", "type": "BUTTON", "label": "Irradiance Map"},
        {"name": "$basename$_SIZE_BUTTON", "type": "BUTTON", "label": "Resize"},
        {"name": "$basename$_FORMAT_BUTTON", "type": "BUTTON", "label": "Change Format"},
        {"name": "$basename$_FILE_BUTTON", "type": "BUTTON", "label": "Open File..."}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 3, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 220}],
         "fixedSizeRows": [{"index": 0, "size": 65}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 2, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_PREV_GROUP"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_PREV_WIN"},
            {"x": 2, "y": 0, "width": 1, "height": 2, "name": "$basename$_TOOLS_GROUP"}]},
        $listGroupLayout$,
        {"parent": "$basename$_PREV_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 1, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_PREV_MIP_STATIC"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_PREV_MIP_COMBO"}]},
        {"parent": "$basename$_TOOLS_GROUP", "type": "RELATIVE",
         "components": [
            {"name": "$basename$_NAME_STATIC", "area": {"x": 0, "y": 0, "width": 100, "height": 24}},
            {"name": "$basename$_NAME_EDIT", "relativeTo": "$basename$_NAME_STATIC", "position": "BOTTOM",
             "area": {"x": 8, "y": 0, "width": 110, "height": 24}},
            {"name": "$basename$_NAME_BUTTON", "relativeTo": "$basename$_NAME_EDIT", "position": "RIGHT",
             "area": {"x": 2, "y": 2, "width": 50, "height": 24}},
            {"name": "$basename$_TYPE_STATIC", "relativeTo": "$basename$_NAME_EDIT", "position": "BOTTOM",
             "area": {"x": -8, "y": 20, "width": 100, "height": 24}},
            {"name": "$basename$_TYPE_COMBO", "relativeTo": "$basename$_TYPE_STATIC", "position": "BOTTOM",
             "area": {"x": 8, "y": 2, "width": 150, "height": 30}},
            {"name": "$basename$_RENDER_FLAG_STATIC", "relativeTo": "$basename$_TYPE_COMBO", "position": "BOTTOM",
             "area": {"x": -8, "y": 20, "width": 100, "height": 24}},
            {"name": "$basename$_RENDER_FLAG_COMBO", "relativeTo": "$basename$_RENDER_FLAG_STATIC", "position": "BOTTOM",
             "area": {"x": 8, "y": 2, "width": 150, "height": 30}},
            {"name": "$basename$_INFO_STATIC", "relativeTo": "$basename$_RENDER_FLAG_COMBO", "position": "BOTTOM",
             "area": {"x": -8, "y": 20, "width": 100, "height": 24}},
            {"name": "$basename$_GAMMA_CHECK", "relativeTo": "$basename$_INFO_STATIC", "position": "BOTTOM",
             "area": {"x": 8, "y": 8, "width": 170, "height": 24}},
            {"name": "$basename$_DIMS_STATIC", "relativeTo": "$basename$_GAMMA_CHECK", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 98, "height": 24}},
            {"name": "$basename$_DIMS_INFO", "relativeTo": "$basename$_DIMS_STATIC", "position": "RIGHT",
             "area": {"x": 2, "y": 0, "width": 70, "height": 24}},
            {"name": "$basename$_FORMAT_STATIC", "relativeTo": "$basename$_DIMS_STATIC", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 98, "height": 24}},
            {"name": "$basename$_FORMAT_INFO", "relativeTo": "$basename$_FORMAT_STATIC", "position": "RIGHT",
             "area": {"x": 2, "y": 0, "width": 70, "height": 24}},
            {"name": "$basename$_MIPS_STATIC", "relativeTo": "$basename$_FORMAT_STATIC", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 98, "height": 24}},
            {"name": "$basename$_MIPS_INFO", "relativeTo": "$basename$_MIPS_STATIC", "position": "RIGHT",
             "area": {"x": 2, "y": 0, "width": 70, "height": 24}},
            {"name": "$basename$_ACTION_STATIC", "relativeTo": "$basename$_MIPS_STATIC", "position": "BOTTOM",
             "area": {"x": -8, "y": 20, "width": 100, "height": 24}},
            {"name": "$basename$_MIPS_BUTTON", "relativeTo": "$basename$_ACTION_STATIC", "position": "BOTTOM",
             "area": {"x": 8, "y": 2, "width": 100, "height": 24}},
            {"name": "$basename$_IRR_BUTTON", "relativeTo": "$basename$_MIPS_BUTTON", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 100, "height": 24}},
            {"name": "$basename$_SIZE_BUTTON", "relativeTo": "$basename$_IRR_BUTTON", "position": "BOTTOM",
             "area": {"x": 0, "y": 8, "width": 100, "height": 24}},
            {"name": "$basename$_FORMAT_BUTTON", "relativeTo": "$basename$_SIZE_BUTTON", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 100, "height": 24}},
            {"name": "$basename$_FILE_BUTTON", "relativeTo": "$basename$_FORMAT_BUTTON", "position": "BOTTOM",
             "area": {"x": 0, "y": 2, "width": 100, "height": 24}}]}
    ]
})";

    // The names are fixed, without $basename$, so two of these windows open together would carry
    // the same names. The single row fills the window's width of 300: the label runs from 2 to
    // 100, the edit box from 102 to 200 and the button from 202 to 298, leaving a margin of 2. Its
    // height is 2 + 24 = 26, the window's own. Widening one element pushes those to its right, as
    // each is placed relative to the one before. In this and the other raw strings, a label ending
    // in a closing parenthesis would end the literal early, at the parenthesis and quote together.
    const char* const TextureInterfaceCreator::IRRADIANCE_WINDOW_TEMPLATE = R"({
    "element": {"name": "EDITOR_TEXTURE_IRRADIANCE_WINDOW", "type": "WINDOW", "label": "Irradiance creation",
                "width": 300, "height": 26},
    "children": [
        {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_STATIC", "type": "STATIC", "label": "Generate to :"},
        {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"},
        {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_BUTTON", "type": "BUTTON", "label": "Generate"}
    ],
    "layouts": [
        {"parent": "EDITOR_TEXTURE_IRRADIANCE_WINDOW", "type": "RELATIVE",
         "components": [
            {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_STATIC", "area": {"x": 2, "y": 2, "width": 98, "height": 24}},
            {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT", "relativeTo": "EDITOR_TEXTURE_IRRADIANCE_NAME_STATIC",
             "position": "RIGHT", "area": {"x": 2, "y": 0, "width": 98, "height": 24}},
            {"name": "EDITOR_TEXTURE_IRRADIANCE_NAME_BUTTON", "relativeTo": "EDITOR_TEXTURE_IRRADIANCE_NAME_EDIT",
             "position": "RIGHT", "area": {"x": 2, "y": 0, "width": 96, "height": 24}}]}
    ]
})";

    // The window's grid has one cell, holding the group box, and the group's own grid holds the
    // controls. Columns 1 and 3 are fixed at 16 for the two "x" labels, leaving columns 0, 2 and 4
    // without a fixed size for width, height and depth. The check box spans all five columns, and
    // the button starts at column 3 with a width of 2, ending exactly at the grid's edge. The
    // three rows take 3 x 24 = 72 of the window's 92, the other 20 being left for the group's
    // frame and the borders; another row needs a taller window.
    const char* const TextureInterfaceCreator::RESIZE_WINDOW_TEMPLATE = R"({
    "element": {"name": "EDITOR_TEXTURE_RESIZE_WINDOW", "type": "WINDOW", "label": "Texture resize",
                "width": 300, "height": 92},
    "children": [
        {"name": "EDITOR_TEXTURE_RESIZE_GROUP", "type": "GROUP_BOX", "label": "Options"},
        {"name": "EDITOR_TEXTURE_RESIZE_BACK_BUFFER_CHECK", "type": "CHECK_BOX", "label": "Align on back buffer size"},
        {"name": "EDITOR_TEXTURE_RESIZE_WIDTH_EDIT", "type": "EDIT_BOX", "placeHolder": "Width"},
        {"name": "EDITOR_TEXTURE_RESIZE_X1_STATIC", "type": "STATIC", "label": "x"},
        {"name": "EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT", "type": "EDIT_BOX", "placeHolder": "Height"},
        {"name": "EDITOR_TEXTURE_RESIZE_X2_STATIC", "type": "STATIC", "label": "x"},
        {"name": "EDITOR_TEXTURE_RESIZE_DEPTH_EDIT", "type": "EDIT_BOX", "placeHolder": "Depth"},
        {"name": "EDITOR_TEXTURE_RESIZE_OK_BUTTON", "type": "BUTTON", "label": "Apply"}
    ],
    "layouts": [
        {"parent": "EDITOR_TEXTURE_RESIZE_WINDOW", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_GROUP"}]},
        {"parent": "EDITOR_TEXTURE_RESIZE_GROUP", "type": "GRID", "width": 5, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 16}, {"index": 3, "size": 16}],
         "fixedSizeRows": [{"index": 0, "size": 24}, {"index": 1, "size": 24}, {"index": 2, "size": 24}],
         "components": [
            {"x": 0, "y": 0, "width": 5, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_BACK_BUFFER_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_WIDTH_EDIT"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_X1_STATIC"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_HEIGHT_EDIT"},
            {"x": 3, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_X2_STATIC"},
            {"x": 4, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_DEPTH_EDIT"},
            {"x": 3, "y": 2, "width": 2, "height": 1, "name": "EDITOR_TEXTURE_RESIZE_OK_BUTTON"}]}
    ]
})";

    // The same nesting as the resize window: a one-cell grid around a group box that lays out the
    // controls. The combo box is declared without entries, so the formats have to be added after
    // the window is built. It spans both columns of row 0, while the button sits alone in column
    // 1, fixed at 72, and the cell to its left stays empty. The rows take 32 + 24 = 56 of the
    // window's 80, leaving 24 for the group's frame and the borders.
    const char* const TextureInterfaceCreator::FORMAT_WINDOW_TEMPLATE = R"({
    "element": {"name": "EDITOR_TEXTURE_FORMAT_WINDOW", "type": "WINDOW", "label": "Texture format change",
                "width": 300, "height": 80},
    "children": [
        {"name": "EDITOR_TEXTURE_FORMAT_GROUP", "type": "GROUP_BOX", "label": "Options"},
        {"name": "EDITOR_TEXTURE_FORMAT_COMBO", "type": "COMBO_BOX"},
        {"name": "EDITOR_TEXTURE_FORMAT_OK_BUTTON", "type": "BUTTON", "label": "Apply"}
    ],
    "layouts": [
        {"parent": "EDITOR_TEXTURE_FORMAT_WINDOW", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_FORMAT_GROUP"}]},
        {"parent": "EDITOR_TEXTURE_FORMAT_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 72}],
         "fixedSizeRows": [{"index": 0, "size": 32}, {"index": 1, "size": 24}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "EDITOR_TEXTURE_FORMAT_COMBO"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "EDITOR_TEXTURE_FORMAT_OK_BUTTON"}]}
    ]
})";
}
