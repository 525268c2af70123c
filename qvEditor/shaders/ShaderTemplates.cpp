/*
 * Holds the JSON descriptions from which the shader panel's windows are built: text constants of
 * ShaderInterfaceCreator whose "$...$" placeholders have to be replaced first. Some placeholders,
 * such as "$previewChild$", "$matrixEdits$" and "$frameChildren$", stand bare between elements, so
 * a template holding one is not valid JSON until it is filled in. The templates link to each other
 * by element name only: the slot windows are placed by the constant buffer window, that one and
 * the other resource windows by the tabs, and the tabs by the main window. Loading has to follow
 * that chain, and a renamed element must be renamed in each template that places it.
 */
#include <qvEditor/shaders/ShaderInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name in every template. The windows placed by a layout come from
    // an earlier template, so the main window loads last.

    // The texture, sampler and UAV tabs: "$part$" is the root name and the kind's prefix, "$window$" the tab's
    // window, the "$size...$" placeholders the kind's size settings (each empty or starting with a comma).
    const char* const ShaderInterfaceCreator::BINDING_WINDOW_TEMPLATE = R"({
    "element": {"name": "$window$", "type": "WINDOW", "label": ""},
    "children": [
        {"name": "$part$_LIST_GROUP", "type": "GROUP_BOX", "label": "$listLabel$"},
        {"name": "$part$_BINDING_GROUP", "type": "GROUP_BOX", "label": "Bindings"},
        $previewChild$
        {"name": "$part$_LIST", "type": "LIST_BOX"},
        {"name": "$part$_ADD", "type": "BUTTON", "label": "+", "minSize": {"x": 16, "y": 16}},
        {"name": "$part$_DEL", "type": "BUTTON", "label": "-", "minSize": {"x": 16, "y": 16}},
        {"name": "$part$_SPACE_LABEL", "type": "STATIC", "label": "Space :"$sizeSpaceLabel$},
        {"name": "$part$_SPACE_EDIT", "type": "EDIT_BOX", "placeHolder": "Space", "onlyNumbers": true$sizeSpaceEdit$},
        {"name": "$part$_SLOT_LABEL", "type": "STATIC", "label": "Slot :"$sizeSlotLabel$},
        {"name": "$part$_SLOT_EDIT", "type": "EDIT_BOX", "placeHolder": "Slot", "onlyNumbers": true$sizeSlotEdit$},
        {"name": "$part$_UPDATE", "type": "BUTTON", "label": "Update"$sizeUpdate$},
        {"name": "$part$_SRC_LABEL", "type": "STATIC", "label": "$sourceLabel$"$sizeSourceLabel$},
        {"name": "$part$_SRC_NAME_LABEL", "type": "STATIC", "label": "-"$sizeSourceName$},
        {"name": "$part$_SRC_BUTTON", "type": "BUTTON", "label": "..."$sizeSourceButton$}
    ],
    "layouts": [
        {"parent": "$window$", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 200}], "fixedSizeRows": [{"index": 0, "size": 120}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 2, "name": "$part$_LIST_GROUP"},
            $previewCell$
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$part$_BINDING_GROUP"}]},
        {"parent": "$part$_LIST_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1, "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$part$_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$part$_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$part$_DEL"}]},
        {"parent": "$part$_BINDING_GROUP", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 2, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$part$_SPACE_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$part$_SPACE_EDIT"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$part$_SLOT_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$part$_SLOT_EDIT"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$part$_UPDATE"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$part$_SRC_LABEL"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$part$_SRC_NAME_LABEL"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$part$_SRC_BUTTON"}]}
    ]
})";

    // The label and the Ok button keep fixed columns 0 and 5 (100 and 50), which leaves columns 1
    // to 4 for x, y, z and w in that order. The window starts hidden because the constant buffer
    // template puts it in the same cell as the matrix, camera, texture and time windows, so it
    // must be shown when the chosen slot is a vector. That is the case for a freshly added pass
    // slot, which starts as (0, 0, 0, 1). "_SLOT_VECTOR_WIN" is the name that layout looks for, so
    // both must change together.
    const char* const ShaderInterfaceCreator::VECTOR_SLOT_TEMPLATE = R"({
    "element": {"name": "$basename$_SLOT_VECTOR_WIN", "type": "GROUP_BOX", "label": "Vector Parameters", "visibleOnLoad": false},
    "children": [
        {"name": "$basename$_SLOT_VECTOR_LABEL", "type": "STATIC", "label": "Vector :"},
        {"name": "$basename$_SLOT_VECTOR_X", "type": "EDIT_BOX", "placeHolder": "x"},
        {"name": "$basename$_SLOT_VECTOR_Y", "type": "EDIT_BOX", "placeHolder": "y"},
        {"name": "$basename$_SLOT_VECTOR_Z", "type": "EDIT_BOX", "placeHolder": "z"},
        {"name": "$basename$_SLOT_VECTOR_W", "type": "EDIT_BOX", "placeHolder": "w"},
        {"name": "$basename$_SLOT_VECTOR_OK", "type": "BUTTON", "label": "Ok"}
    ],
    "layouts": [
        {"parent": "$basename$_SLOT_VECTOR_WIN", "type": "GRID", "width": 6, "height": 1,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 5, "size": 50}],
         "fixedSizeRows": [{"index": 0, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_X"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_Y"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_Z"},
            {"x": 4, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_W"},
            {"x": 5, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_VECTOR_OK"}]}
    ]
})";

    // "$matrixEdits$" and "$matrixCells$" are the sixteen generated edits "_SLOT_MATRIX_<r><c>" and their cells.
    const char* const ShaderInterfaceCreator::MATRIX_SLOT_TEMPLATE = R"({
    "element": {"name": "$basename$_SLOT_MATRIX_WIN", "type": "GROUP_BOX", "label": "Matrix parameters", "visibleOnLoad": false},
    "children": [
        {"name": "$basename$_SLOT_MATRIX_LABEL", "type": "STATIC", "label": "Matrix :"},
        $matrixEdits$
        {"name": "$basename$_SLOT_MATRIX_OK", "type": "BUTTON", "label": "Ok"}
    ],
    "layouts": [
        {"parent": "$basename$_SLOT_MATRIX_WIN", "type": "GRID", "width": 6, "height": 4,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 5, "size": 50}],
         "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}, {"index": 2, "size": 30},
                           {"index": 3, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SLOT_MATRIX_LABEL"},
            $matrixCells$
            {"x": 5, "y": 3, "width": 1, "height": 1, "name": "$basename$_SLOT_MATRIX_OK"}]}
    ]
})";

    // The camera, texture and time slot windows: a label, the value (a name chosen through a chooser, or an
    // edit) and its button. "$part$" is the root name and "_SLOT_CAM", "_SLOT_TEX" or "_SLOT_TIME"; "$value$"
    // is the value's suffix and its type and text keys, "$button$" the button's suffix and label.
    const char* const ShaderInterfaceCreator::ONE_ROW_SLOT_TEMPLATE = R"({
    "element": {"name": "$part$_WIN", "type": "GROUP_BOX", "label": "$windowLabel$", "visibleOnLoad": false},
    "children": [
        {"name": "$part$_LABEL", "type": "STATIC", "label": "$nameLabel$", "minSize": {"y": 16}},
        {"name": "$part$$valueSuffix$", $valueKeys$, "minSize": {"y": 16}},
        {"name": "$part$$buttonSuffix$", "type": "BUTTON", "label": "$buttonLabel$", "minSize": {"y": 16}}
    ],
    "layouts": [
        {"parent": "$part$_WIN", "type": "GRID", "width": 3, "height": 1,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 2, "size": 50}],
         "fixedSizeRows": [{"index": 0, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$part$_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$part$$valueSuffix$"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$part$$buttonSuffix$"}]}
    ]
})";

    // "SLOT" has two meanings in these names: "_CBUF_SLOT_LABEL" and "_CBUF_SLOT_EDIT" belong to
    // the buffer's binding, next to Space, while "_CBUF_SLOT_LIST", its buttons and the type combo
    // concern the memory slots inside the buffer. The last layout places five windows this
    // template does not create, so the slot templates must be loaded before it. All five share
    // cell (0, 1) under the type row and start hidden; showing two at once would overlap them, so
    // one has to be hidden before another is shown. The combo has no entries here and must be
    // filled after loading.
    const char* const ShaderInterfaceCreator::CONSTANT_BUFFER_TEMPLATE = R"({
    "element": {"name": "$basename$_CBUFFER_GROUP", "type": "WINDOW", "label": ""},
    "children": [
        {"name": "$basename$_CBUF_LIST_GROUP", "type": "GROUP_BOX", "label": "Constant Buffers"},
        {"name": "$basename$_CBUF_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_CBUF_ADD", "type": "BUTTON", "label": "+", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_DEL", "type": "BUTTON", "label": "-", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_BINDING_GROUP", "type": "GROUP_BOX", "label": "Bindings"},
        {"name": "$basename$_CBUF_SPACE_LABEL", "type": "STATIC", "label": "Space :", "minSize": {"x": 24, "y": 24}},
        {"name": "$basename$_CBUF_SPACE_EDIT", "type": "EDIT_BOX", "placeHolder": "Space", "onlyNumbers": true,
         "minSize": {"x": 24, "y": 24}},
        {"name": "$basename$_CBUF_SLOT_LABEL", "type": "STATIC", "label": "Slot :", "minSize": {"x": 24, "y": 24}},
        {"name": "$basename$_CBUF_SLOT_EDIT", "type": "EDIT_BOX", "placeHolder": "Slot", "onlyNumbers": true,
         "minSize": {"x": 24, "y": 24}},
        {"name": "$basename$_CBUF_UPDATE", "type": "BUTTON", "label": "Update"},
        {"name": "$basename$_CBUF_SLOT_GROUP", "type": "GROUP_BOX", "label": "Slots"},
        {"name": "$basename$_CBUF_SLOT_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_CBUF_SLOT_UP", "type": "BUTTON", "label": "^", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_SLOT_DOWN", "type": "BUTTON", "label": "v", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_SLOT_ADD", "type": "BUTTON", "label": "+", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_SLOT_DEL", "type": "BUTTON", "label": "-", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_CBUF_SLOT_PARAM_GROUP", "type": "GROUP_BOX", "label": "Slot parameters"},
        {"name": "$basename$_CBUF_SLOT_TYPE_LABEL", "type": "STATIC", "label": "Type :"},
        {"name": "$basename$_CBUF_SLOT_TYPE_COMBO", "type": "COMBO_BOX"}
    ],
    "layouts": [
        {"parent": "$basename$_CBUFFER_GROUP", "type": "GRID", "width": 2, "height": 3,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 200}], "fixedSizeRows": [{"index": 0, "size": 120}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 2, "name": "$basename$_CBUF_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUF_BINDING_GROUP"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_GROUP"},
            {"x": 0, "y": 2, "width": 2, "height": 1, "name": "$basename$_CBUF_SLOT_PARAM_GROUP"}]},
        {"parent": "$basename$_CBUF_LIST_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1, "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_CBUF_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_DEL"}]},
        {"parent": "$basename$_CBUF_BINDING_GROUP", "type": "GRID", "width": 3, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 2, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUF_SPACE_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUF_SPACE_EDIT"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_EDIT"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_UPDATE"}]},
        {"parent": "$basename$_CBUF_SLOT_GROUP", "type": "GRID", "width": 3, "height": 4,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}, {"index": 1, "size": 100}, {"index": 2, "size": 30}],
         "fixedSizeRows": [{"index": 1, "size": 30}, {"index": 2, "size": 30}, {"index": 3, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 3, "name": "$basename$_CBUF_SLOT_LIST"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_UP"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_DOWN"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_ADD"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_DEL"}]},
        {"parent": "$basename$_CBUF_SLOT_PARAM_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 100}], "fixedSizeRows": [{"index": 0, "size": 35}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_TYPE_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUF_SLOT_TYPE_COMBO"},
            {"x": 0, "y": 1, "width": 2, "height": 1, "name": "$basename$_SLOT_VECTOR_WIN"},
            {"x": 0, "y": 1, "width": 2, "height": 1, "name": "$basename$_SLOT_MATRIX_WIN"},
            {"x": 0, "y": 1, "width": 2, "height": 1, "name": "$basename$_SLOT_CAM_WIN"},
            {"x": 0, "y": 1, "width": 2, "height": 1, "name": "$basename$_SLOT_TEX_WIN"},
            {"x": 0, "y": 1, "width": 2, "height": 1, "name": "$basename$_SLOT_TIME_WIN"}]}
    ]
})";

    // Unlike a constant buffer, the instance slots belong to the shader itself, so there is no
    // buffer list and no Space or Slot edit. An instance slot is described by its type alone,
    // which is why no parameter windows are placed under the combo. The combo spans columns 1 and
    // 2 because its row has no button, whereas the row above keeps column 2 for Ok. In the slot
    // list only the arrow column is fixed: of the group's 200, 30 go to the arrows and about 170,
    // less borders, to the list. The "_INSTANCE" prefix keeps these names apart from the "_CBUF"
    // ones under the same root name.
    const char* const ShaderInterfaceCreator::INSTANCE_TEMPLATE = R"({
    "element": {"name": "$basename$_INSTANCE_GROUP", "type": "WINDOW", "label": ""},
    "children": [
        {"name": "$basename$_INSTANCE_SLOT_LIST_GROUP", "type": "GROUP_BOX"},
        {"name": "$basename$_INSTANCE_SLOT_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_INSTANCE_SLOT_UP", "type": "BUTTON", "label": "^", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_INSTANCE_SLOT_DOWN", "type": "BUTTON", "label": "v", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_INSTANCE_SLOT_ADD", "type": "BUTTON", "label": "+", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_INSTANCE_SLOT_DEL", "type": "BUTTON", "label": "-", "minSize": {"x": 16, "y": 16}},
        {"name": "$basename$_INSTANCE_PARAM_GROUP", "type": "GROUP_BOX"},
        {"name": "$basename$_INSTANCE_MAX_LABEL", "type": "STATIC", "label": "Maximum instances per buffer : "},
        {"name": "$basename$_INSTANCE_MAX_EDIT", "type": "EDIT_BOX", "placeHolder": "Maximum"},
        {"name": "$basename$_INSTANCE_MAX_OK", "type": "BUTTON", "label": "Ok"},
        {"name": "$basename$_INSTANCE_SLOT_TYPE_LABEL", "type": "STATIC", "label": "Type :"},
        {"name": "$basename$_INSTANCE_SLOT_TYPE_COMBO", "type": "COMBO_BOX"}
    ],
    "layouts": [
        {"parent": "$basename$_INSTANCE_GROUP", "type": "GRID", "width": 2, "height": 1,
         "fixedSizeCols": [{"index": 0, "size": 200}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_PARAM_GROUP"}]},
        {"parent": "$basename$_INSTANCE_SLOT_LIST_GROUP", "type": "GRID", "width": 3, "height": 4,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 2, "size": 30}],
         "fixedSizeRows": [{"index": 1, "size": 30}, {"index": 2, "size": 30}, {"index": 3, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 3, "name": "$basename$_INSTANCE_SLOT_LIST"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_UP"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_DOWN"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_ADD"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_DEL"}]},
        {"parent": "$basename$_INSTANCE_PARAM_GROUP", "type": "GRID", "width": 3, "height": 2,
         "internalBorderWidth": 1, "internalBorderHeight": 1,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 30}],
         "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_MAX_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_MAX_EDIT"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_MAX_OK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_INSTANCE_SLOT_TYPE_LABEL"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_INSTANCE_SLOT_TYPE_COMBO"}]}
    ]
})";

    // The tabs are created in this order, so their identifiers are 0 to 4.
    const char* const ShaderInterfaceCreator::TABS_TEMPLATE = R"({
    "element": {"name": "$basename$_RES_TYPE_TABS", "type": "TAB_WIN",
                "tabs": [{"label": "Textures"}, {"label": "Samplers"}, {"label": "UAV"}, {"label": "Constant Buffers"},
                         {"label": "Instance Buffers"}]},
    "layouts": [
        {"parent": "$basename$_RES_TYPE_TABS::0", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_TEX_GROUP"}]},
        {"parent": "$basename$_RES_TYPE_TABS::1", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAMPLER_GROUP"}]},
        {"parent": "$basename$_RES_TYPE_TABS::2", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_UAV_GROUP"}]},
        {"parent": "$basename$_RES_TYPE_TABS::3", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_CBUFFER_GROUP"}]},
        {"parent": "$basename$_RES_TYPE_TABS::4", "type": "GRID", "width": 1, "height": 1,
         "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_INSTANCE_GROUP"}]}
    ]
})";

    // The list, naming and saving groups are the resource panels' frame; the kind boxes only show the
    // program's kind.
    const char* const ShaderInterfaceCreator::MAIN_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Shaders"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_TYPE_GROUP", "type": "GROUP_BOX", "label": "Type"},
        {"name": "$basename$_TYPE_SCENE_CHECK", "type": "CHECK_BOX", "label": "Scene", "enabled": false, "maxSize": {"y": 24}},
        {"name": "$basename$_TYPE_POST_CHECK", "type": "CHECK_BOX", "label": "Post-process", "enabled": false,
         "maxSize": {"y": 24}},
        {"name": "$basename$_TYPE_COMPUTE_CHECK", "type": "CHECK_BOX", "label": "Compute", "enabled": false,
         "maxSize": {"y": 24}},
        {"name": "$basename$_TYPE_RAYTRACING_CHECK", "type": "CHECK_BOX", "label": "Raytracing", "enabled": false,
         "maxSize": {"y": 24}},
        {"name": "$basename$_PROGRAM_GROUP", "type": "GROUP_BOX", "label": "Program"},
        {"name": "$basename$_PROGRAM_LABEL", "type": "STATIC", "label": "-", "maxSize": {"y": 24}},
        {"name": "$basename$_PROGRAM_BUTTON", "type": "BUTTON", "label": "...", "maxSize": {"x": 24, "y": 24}}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 3, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 60}, {"index": 1, "size": 60}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_TYPE_GROUP"},
            {"x": 2, "y": 1, "width": 2, "height": 1, "name": "$basename$_PROGRAM_GROUP"},
            {"x": 1, "y": 2, "width": 3, "height": 1, "name": "$basename$_RES_TYPE_TABS"}]},
        $frameLayouts$,
        {"parent": "$basename$_TYPE_GROUP", "type": "GRID", "width": 4, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_TYPE_SCENE_CHECK"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_TYPE_POST_CHECK"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_TYPE_COMPUTE_CHECK"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_TYPE_RAYTRACING_CHECK"}]},
        {"parent": "$basename$_PROGRAM_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2, "fixedSizeCols": [{"index": 1, "size": 24}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_PROGRAM_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_PROGRAM_BUTTON"}]}
    ]
})";
}
