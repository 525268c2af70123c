#include <qvEditor/states/RasterStateInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name; the root's grid places the shared frame's groups with the
    // kind's own.
    template <>
    const char* const RasterStateInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Raster States"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_MODES_GROUP", "type": "GROUP_BOX", "label": "Modes"},
        {"name": "$basename$_FILL_LABEL", "type": "STATIC", "label": "Fill mode : "},
        {"name": "$basename$_FILL_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_CULL_LABEL", "type": "STATIC", "label": "Cull mode : "},
        {"name": "$basename$_CULL_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_OPTS_GROUP", "type": "GROUP_BOX", "label": "Options"},
        {"name": "$basename$_CCW_CHECK", "type": "CHECK_BOX", "label": "Front counter clockwise"},
        {"name": "$basename$_DEPTH_CLIP_CHECK", "type": "CHECK_BOX", "label": "Depth clip"},
        {"name": "$basename$_SCISSOR_CHECK", "type": "CHECK_BOX", "label": "Enable scissors"},
        {"name": "$basename$_MS_CHECK", "type": "CHECK_BOX", "label": "Enable multi-sampling"},
        {"name": "$basename$_AA_CHECK", "type": "CHECK_BOX", "label": "Enable line anti-aliasing"},
        {"name": "$basename$_PARAMS_GROUP", "type": "GROUP_BOX", "label": "Parameters"},
        {"name": "$basename$_DEPTH_BIAS_GROUP", "type": "STATIC", "label": "Depth bias :"},
        {"name": "$basename$_DEPTH_BIAS_EDIT", "type": "EDIT_BOX", "placeHolder": "0", "onlyNumbers": true},
        {"name": "$basename$_DEPTH_BIAS_BUTTON", "type": "BUTTON", "label": "OK"},
        {"name": "$basename$_BIAS_CLAMP_LABEL", "type": "STATIC", "label": "Bias clamp :"},
        {"name": "$basename$_BIAS_CLAMP_EDIT", "type": "EDIT_BOX", "placeHolder": "0.0", "onlyNumbers": true},
        {"name": "$basename$_BIAS_CLAMP_BUTTON", "type": "BUTTON", "label": "OK"},
        {"name": "$basename$_SCALE_BIAS_LABEL", "type": "STATIC", "label": "Scale bias :"},
        {"name": "$basename$_SCALE_BIAS_EDIT", "type": "EDIT_BOX", "placeHolder": "0.0", "onlyNumbers": true},
        {"name": "$basename$_SCALE_BIAS_BUTTON", "type": "BUTTON", "label": "OK"}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 4, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 3, "size": 80}], "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 100}, {"index": 2, "size": 150}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 4, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_MODES_GROUP"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_OPTS_GROUP"},
            {"x": 2, "y": 2, "width": 2, "height": 1, "name": "$basename$_PARAMS_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_MODES_GROUP", "type": "GRID", "width": 2, "height": 2, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_FILL_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_FILL_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_CULL_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_CULL_COMBO"}]},
        {"parent": "$basename$_OPTS_GROUP", "type": "GRID", "width": 1, "height": 5, "internalBorderWidth": 2, "internalBorderHeight": 2, "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_CCW_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEPTH_CLIP_CHECK"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_SCISSOR_CHECK"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_MS_CHECK"},
            {"x": 0, "y": 4, "width": 1, "height": 1, "name": "$basename$_AA_CHECK"}]},
        {"parent": "$basename$_PARAMS_GROUP", "type": "GRID", "width": 3, "height": 3, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 2, "size": 50}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_DEPTH_BIAS_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_DEPTH_BIAS_EDIT"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_DEPTH_BIAS_BUTTON"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_BIAS_CLAMP_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_BIAS_CLAMP_EDIT"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_BIAS_CLAMP_BUTTON"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_SCALE_BIAS_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_SCALE_BIAS_EDIT"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$basename$_SCALE_BIAS_BUTTON"}]}
    ]
})";
}
