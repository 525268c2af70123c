#include <qvEditor/states/DepthStencilStateInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name; the root's grid places the shared frame's groups with the
    // kind's own.
    template <>
    const char* const DepthStencilStateInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Depth Stencil States"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_DEPTH_GROUP", "type": "GROUP_BOX", "label": "Depth"},
        {"name": "$basename$_DEPTH_ENABLE_CHECK", "type": "CHECK_BOX", "label": "Enable Depth"},
        {"name": "$basename$_DEPTH_MASK_LABEL", "type": "STATIC", "label": "Write mask :"},
        {"name": "$basename$_DEPTH_MASK_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_DEPTH_FUNCTION_LABEL", "type": "STATIC", "label": "Function :"},
        {"name": "$basename$_DEPTH_FUNCTION_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_GROUP", "type": "GROUP_BOX", "label": "Stencil"},
        {"name": "$basename$_STENCIL_ENABLE_CHECK", "type": "CHECK_BOX", "label": "Enable Stencil"},
        {"name": "$basename$_STENCIL_R_MASK_LABEL", "type": "STATIC", "label": "Read Mask :"},
        {"name": "$basename$_STENCIL_R_MASK_EDIT", "type": "EDIT_BOX", "onlyNumbers": true},
        {"name": "$basename$_STENCIL_R_MASK_BUTTON", "type": "BUTTON", "label": "OK"},
        {"name": "$basename$_STENCIL_W_MASK_LABEL", "type": "STATIC", "label": "Write mask :"},
        {"name": "$basename$_STENCIL_W_MASK_EDIT", "type": "EDIT_BOX", "onlyNumbers": true},
        {"name": "$basename$_STENCIL_W_MASK_BUTTON", "type": "BUTTON", "label": "OK"},
        {"name": "$basename$_STENCIL_F_GROUP", "type": "GROUP_BOX", "label": "Front faces"},
        {"name": "$basename$_STENCIL_F_FAIL2_LABEL", "type": "STATIC", "label": "Both fail :"},
        {"name": "$basename$_STENCIL_F_FAIL2_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_F_FAIL1_LABEL", "type": "STATIC", "label": "Depth fail :"},
        {"name": "$basename$_STENCIL_F_FAIL1_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_F_PASS_LABEL", "type": "STATIC", "label": "Both pass :"},
        {"name": "$basename$_STENCIL_F_PASS_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_F_FUNCTION_LABEL", "type": "STATIC", "label": "Function :"},
        {"name": "$basename$_STENCIL_F_FUNCTION_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_B_GROUP", "type": "GROUP_BOX", "label": "Back faces"},
        {"name": "$basename$_STENCIL_B_FAIL2_LABEL", "type": "STATIC", "label": "Both fail :"},
        {"name": "$basename$_STENCIL_B_FAIL2_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_B_FAIL1_LABEL", "type": "STATIC", "label": "Depth fail :"},
        {"name": "$basename$_STENCIL_B_FAIL1_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_B_PASS_LABEL", "type": "STATIC", "label": "Both pass :"},
        {"name": "$basename$_STENCIL_B_PASS_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_STENCIL_B_FUNCTION_LABEL", "type": "STATIC", "label": "Function :"},
        {"name": "$basename$_STENCIL_B_FUNCTION_COMBO", "type": "COMBO_BOX"}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 4, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 3, "size": 80}], "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 130}, {"index": 2, "size": 290}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 4, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_DEPTH_GROUP"},
            {"x": 1, "y": 2, "width": 3, "height": 1, "name": "$basename$_STENCIL_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_DEPTH_GROUP", "type": "GRID", "width": 2, "height": 3, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_DEPTH_ENABLE_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEPTH_MASK_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEPTH_MASK_COMBO"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_DEPTH_FUNCTION_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_DEPTH_FUNCTION_COMBO"}]},
        {"parent": "$basename$_STENCIL_GROUP", "type": "GRID", "width": 4, "height": 4, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 3, "size": 50}], "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}, {"index": 2, "size": 30}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_STENCIL_ENABLE_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_R_MASK_LABEL"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_STENCIL_R_MASK_EDIT"},
            {"x": 3, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_R_MASK_BUTTON"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_W_MASK_LABEL"},
            {"x": 1, "y": 2, "width": 2, "height": 1, "name": "$basename$_STENCIL_W_MASK_EDIT"},
            {"x": 3, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_W_MASK_BUTTON"},
            {"x": 0, "y": 3, "width": 2, "height": 1, "name": "$basename$_STENCIL_F_GROUP"},
            {"x": 2, "y": 3, "width": 2, "height": 1, "name": "$basename$_STENCIL_B_GROUP"}]},
        {"parent": "$basename$_STENCIL_F_GROUP", "type": "GRID", "width": 2, "height": 4, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FAIL2_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FAIL2_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FAIL1_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FAIL1_COMBO"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_PASS_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_PASS_COMBO"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FUNCTION_LABEL"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_STENCIL_F_FUNCTION_COMBO"}]},
        {"parent": "$basename$_STENCIL_B_GROUP", "type": "GRID", "width": 2, "height": 4, "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 0, "size": 100}], "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FAIL2_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FAIL2_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FAIL1_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FAIL1_COMBO"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_PASS_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_PASS_COMBO"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FUNCTION_LABEL"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_STENCIL_B_FUNCTION_COMBO"}]}
    ]
})";
}
