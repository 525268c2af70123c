#include <qvEditor/states/BlendStateInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name. The eight target groups exist before this text loads.
    const char* const BlendStateInterfaceCreator::MAIN_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Blend States"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_GLOBAL_GROUP", "type": "GROUP_BOX", "label": "General"},
        {"name": "$basename$_A_COVERAGE_CHECK", "type": "CHECK_BOX", "label": "Alpha To Coverage"},
        {"name": "$basename$_INDEPENDENT_CHECK", "type": "CHECK_BOX", "label": "Independent Blend"},
        {"name": "$basename$_TARGETS_WIN", "type": "WINDOW", "label": ""}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 65}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_GLOBAL_GROUP"},
            {"x": 1, "y": 2, "width": 2, "height": 1, "name": "$basename$_TARGETS_WIN"}]},
        $frameLayouts$,
        {"parent": "$basename$_GLOBAL_GROUP", "type": "GRID", "width": 2, "height": 1,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_A_COVERAGE_CHECK"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_INDEPENDENT_CHECK"}]},
        {"parent": "$basename$_TARGETS_WIN", "type": "GRID", "width": 4, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_TARGET_0"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_TARGET_1"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_TARGET_2"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_TARGET_3"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_TARGET_4"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_TARGET_5"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_TARGET_6"},
            {"x": 3, "y": 1, "width": 1, "height": 1, "name": "$basename$_TARGET_7"}]}
    ]
})";

    // "$id$" becomes the render target's index.
    const char* const BlendStateInterfaceCreator::TARGET_TEMPLATE = R"({
    "children": [
        {"name": "$basename$_TARGET_$id$", "type": "GROUP_BOX", "label": "Target $id$"},
        {"name": "$basename$_TARGET_ENABLE_$id$", "type": "CHECK_BOX", "label": "Enable"},
        {"name": "$basename$_SRC_LABEL_$id$", "type": "STATIC", "label": "Blend Src :"},
        {"name": "$basename$_SRC_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_DEST_LABEL_$id$", "type": "STATIC", "label": "Blend Dest :"},
        {"name": "$basename$_DEST_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_OP_LABEL_$id$", "type": "STATIC", "label": "Blend Op :"},
        {"name": "$basename$_OP_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_SRC_A_LABEL_$id$", "type": "STATIC", "label": "Blend Src Alpha :"},
        {"name": "$basename$_SRC_A_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_DEST_A_LABEL_$id$", "type": "STATIC", "label": "Blend Dest Alpha :"},
        {"name": "$basename$_DEST_A_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_OP_A_LABEL_$id$", "type": "STATIC", "label": "Blend Op Alpha :"},
        {"name": "$basename$_OP_A_EDIT_$id$", "type": "COMBO_BOX"},
        {"name": "$basename$_W_MASK_LABEL_$id$", "type": "STATIC", "label": "Write Mask :"},
        {"name": "$basename$_W_MASK_EDIT_$id$", "type": "COMBO_BOX"}
    ],
    "layouts": [
        {"parent": "$basename$_TARGET_$id$", "type": "GRID", "width": 2, "height": 8,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 100}],
         "components": [
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_TARGET_ENABLE_$id$"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_SRC_LABEL_$id$"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_SRC_EDIT_$id$"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_DEST_LABEL_$id$"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_DEST_EDIT_$id$"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_OP_LABEL_$id$"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_OP_EDIT_$id$"},
            {"x": 0, "y": 4, "width": 1, "height": 1, "name": "$basename$_SRC_A_LABEL_$id$"},
            {"x": 1, "y": 4, "width": 1, "height": 1, "name": "$basename$_SRC_A_EDIT_$id$"},
            {"x": 0, "y": 5, "width": 1, "height": 1, "name": "$basename$_DEST_A_LABEL_$id$"},
            {"x": 1, "y": 5, "width": 1, "height": 1, "name": "$basename$_DEST_A_EDIT_$id$"},
            {"x": 0, "y": 6, "width": 1, "height": 1, "name": "$basename$_OP_A_LABEL_$id$"},
            {"x": 1, "y": 6, "width": 1, "height": 1, "name": "$basename$_OP_A_EDIT_$id$"},
            {"x": 0, "y": 7, "width": 1, "height": 1, "name": "$basename$_W_MASK_LABEL_$id$"},
            {"x": 1, "y": 7, "width": 1, "height": 1, "name": "$basename$_W_MASK_EDIT_$id$"}]}
    ]
})";
}
