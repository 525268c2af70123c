#include <qvEditor/states/SamplerInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name; the root's grid places the shared frame's groups with the
    // kind's own.
    template <>
    const char* const SamplerInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Samplers"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_FILTER_GROUP", "type": "GROUP_BOX", "label": "Filtering"},
        {"name": "$basename$_FILTER_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_ADDRESS_GROUP", "type": "GROUP_BOX", "label": "Address Modes"},
        {"name": "$basename$_ADDRESS_STATIC_U", "type": "STATIC", "label": "U :"},
        {"name": "$basename$_ADDRESS_COMBO_U", "type": "COMBO_BOX"},
        {"name": "$basename$_ADDRESS_STATIC_V", "type": "STATIC", "label": "V :"},
        {"name": "$basename$_ADDRESS_COMBO_V", "type": "COMBO_BOX"},
        {"name": "$basename$_ADDRESS_STATIC_W", "type": "STATIC", "label": "W :"},
        {"name": "$basename$_ADDRESS_COMBO_W", "type": "COMBO_BOX"},
        {"name": "$basename$_LOD_GROUP", "type": "GROUP_BOX", "label": "LOD"},
        {"name": "$basename$_LOD_LEVELS_LABEL", "type": "STATIC", "label": "Levels :"},
        {"name": "$basename$_LOD_LEVELS_MIN_EDIT", "type": "EDIT_BOX", "placeHolder": "Min", "onlyNumbers": true},
        {"name": "$basename$_LOD_LEVELS_LABEL-", "type": "STATIC", "label": "-"},
        {"name": "$basename$_LOD_LEVELS_MAX_EDIT", "type": "EDIT_BOX", "placeHolder": "Max", "onlyNumbers": true},
        {"name": "$basename$_LOD_LEVELS_OK", "type": "BUTTON", "label": "Ok"},
        {"name": "$basename$_LOD_BIAS_LABEL", "type": "STATIC", "label": "Bias :"},
        {"name": "$basename$_LOD_BIAS_EDIT", "type": "EDIT_BOX", "placeHolder": "Bias", "onlyNumbers": true, "maxSize": {"y": 24}},
        {"name": "$basename$_LOD_BIAS_OK", "type": "BUTTON", "label": "Ok", "maxSize": {"y": 24}},
        {"name": "$basename$_LOD_ANI_LABEL", "type": "STATIC", "label": "Anisotropy :"},
        {"name": "$basename$_LOD_ANI_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_COMP_GROUP", "type": "GROUP_BOX", "label": "Comparison"},
        {"name": "$basename$_COMP_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_BORDER_GROUP", "type": "GROUP_BOX", "label": "Border Color"},
        {"name": "$basename$_BORDER_LABEL", "type": "STATIC", "label": "Color (RGBA) :"},
        {"name": "$basename$_BORDER_EDIT_R", "type": "EDIT_BOX", "placeHolder": "R", "onlyNumbers": true, "maxSize": {"y": 24}},
        {"name": "$basename$_BORDER_EDIT_G", "type": "EDIT_BOX", "placeHolder": "G", "onlyNumbers": true, "maxSize": {"y": 24}},
        {"name": "$basename$_BORDER_EDIT_B", "type": "EDIT_BOX", "placeHolder": "B", "onlyNumbers": true, "maxSize": {"y": 24}},
        {"name": "$basename$_BORDER_EDIT_A", "type": "EDIT_BOX", "placeHolder": "A", "onlyNumbers": true, "maxSize": {"y": 24}},
        {"name": "$basename$_BORDER_OK", "type": "BUTTON", "label": "Ok", "maxSize": {"y": 24}}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 5, "height": 6, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 1, "size": 100}, {"index": 4, "size": 100}], "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 65}, {"index": 2, "size": 130}, {"index": 3, "size": 65}, {"index": 4, "size": 65}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 6, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 3, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 4, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 4, "height": 1, "name": "$basename$_FILTER_GROUP"},
            {"x": 1, "y": 2, "width": 2, "height": 1, "name": "$basename$_ADDRESS_GROUP"},
            {"x": 3, "y": 2, "width": 2, "height": 1, "name": "$basename$_LOD_GROUP"},
            {"x": 1, "y": 3, "width": 4, "height": 1, "name": "$basename$_COMP_GROUP"},
            {"x": 1, "y": 4, "width": 4, "height": 1, "name": "$basename$_BORDER_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_FILTER_GROUP", "type": "GRID", "width": 1, "height": 1, "internalBorderWidth": 2, "internalBorderHeight": 2, "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_FILTER_COMBO"}]},
        {"parent": "$basename$_ADDRESS_GROUP", "type": "GRID", "width": 2, "height": 3, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_ADDRESS_STATIC_U"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_ADDRESS_COMBO_U"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_ADDRESS_STATIC_V"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_ADDRESS_COMBO_V"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_ADDRESS_STATIC_W"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_ADDRESS_COMBO_W"}]},
        {"parent": "$basename$_LOD_GROUP", "type": "GRID", "width": 5, "height": 3, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 2, "size": 30}, {"index": 4, "size": 50}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_LEVELS_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_LEVELS_MIN_EDIT"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_LEVELS_LABEL-"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_LEVELS_MAX_EDIT"},
            {"x": 4, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_LEVELS_OK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_LOD_BIAS_LABEL"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_LOD_BIAS_EDIT"},
            {"x": 4, "y": 1, "width": 1, "height": 1, "name": "$basename$_LOD_BIAS_OK"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_LOD_ANI_LABEL"},
            {"x": 1, "y": 2, "width": 4, "height": 1, "name": "$basename$_LOD_ANI_COMBO"}]},
        {"parent": "$basename$_COMP_GROUP", "type": "GRID", "width": 1, "height": 1, "internalBorderWidth": 2, "internalBorderHeight": 2, "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_COMP_COMBO"}]},
        {"parent": "$basename$_BORDER_GROUP", "type": "GRID", "width": 13, "height": 1, "internalBorderWidth": 2, "internalBorderHeight": 2, "components": [
            {"x": 0, "y": 0, "width": 3, "height": 1, "name": "$basename$_BORDER_LABEL"},
            {"x": 3, "y": 0, "width": 2, "height": 1, "name": "$basename$_BORDER_EDIT_R"},
            {"x": 5, "y": 0, "width": 2, "height": 1, "name": "$basename$_BORDER_EDIT_G"},
            {"x": 7, "y": 0, "width": 2, "height": 1, "name": "$basename$_BORDER_EDIT_B"},
            {"x": 9, "y": 0, "width": 2, "height": 1, "name": "$basename$_BORDER_EDIT_A"},
            {"x": 11, "y": 0, "width": 2, "height": 1, "name": "$basename$_BORDER_OK"}]}
    ]
})";
}
