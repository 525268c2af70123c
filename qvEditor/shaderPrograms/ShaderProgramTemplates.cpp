#include <qvEditor/shaderPrograms/ShaderProgramInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name. The tabs are the stages in stage order; the type boxes
    // stay disabled until a program is shown.
    const char* const ShaderProgramInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Shader Programs"},
    "children": [
        {"name": "$basename$_LIST_GROUP", "type": "GROUP_BOX", "label": "Existing Resources"},
        {"name": "$basename$_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_ADD", "type": "BUTTON", "label": "+"},
        {"name": "$basename$_DEL", "type": "BUTTON", "label": "-"},
        {"name": "$basename$_NAME_GROUP", "type": "GROUP_BOX", "label": "Naming"},
        {"name": "$basename$_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"},
        {"name": "$basename$_NAME_OK", "type": "BUTTON", "label": "Change"},
        {"name": "$basename$_SAVE_GROUP", "type": "GROUP_BOX", "label": "Saving"},
        {"name": "$basename$_SAVE_BUTTON", "type": "BUTTON", "label": "Save"},
        {"name": "$basename$_TYPE_GROUP", "type": "GROUP_BOX", "label": "Type"},
        {"name": "$basename$_PIPELINE_CHECK", "type": "CHECK_BOX", "label": "Pipeline", "enabled": false},
        {"name": "$basename$_GEOMETRY_CHECK", "type": "CHECK_BOX", "label": "Geometry", "enabled": false},
        {"name": "$basename$_COMPUTE_CHECK", "type": "CHECK_BOX", "label": "Compute", "enabled": false},
        {"name": "$basename$_RAYTRACING_CHECK", "type": "CHECK_BOX", "label": "Raytracing", "enabled": false},
        {"name": "$basename$_STAGES_TABS", "type": "TAB_WIN",
         "tabs": [{"label": "Vertex"}, {"label": "Hull"}, {"label": "Domain"}, {"label": "Geometry"},
                  {"label": "Pixel"}, {"label": "Compute"}, {"label": "Raytracing"}]},
        {"name": "$basename$_MACROS_GROUP", "type": "GROUP_BOX", "label": "Macros"},
        {"name": "$basename$_MACROS_EDIT", "type": "MULTI_LINE_EDIT"},
        {"name": "$basename$_SOURCES_GROUP", "type": "GROUP_BOX", "label": "Sources"},
        {"name": "$basename$_SOURCES_EDIT", "type": "MULTI_LINE_EDIT"},
        {"name": "$basename$_LOG_GROUP", "type": "GROUP_BOX", "label": "Log"},
        {"name": "$basename$_LOG_EDIT", "type": "MULTI_LINE_EDIT"},
        {"name": "$basename$_SOURCES_FETCH", "type": "BUTTON", "label": "Open..."},
        {"name": "$basename$_COMPILE", "type": "BUTTON", "label": "Recompile"}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 7,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 100}, {"index": 3, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 65}, {"index": 2, "size": 26},
                           {"index": 6, "size": 26}],
         "weightRows": [{"index": 3, "weight": 0.15}, {"index": 5, "weight": 0.15}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 7, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_TYPE_GROUP"},
            {"x": 1, "y": 2, "width": 3, "height": 1, "name": "$basename$_STAGES_TABS"},
            {"x": 1, "y": 3, "width": 3, "height": 1, "name": "$basename$_MACROS_GROUP", "resizable": true},
            {"x": 1, "y": 4, "width": 3, "height": 1, "name": "$basename$_SOURCES_GROUP", "resizable": true},
            {"x": 1, "y": 5, "width": 3, "height": 1, "name": "$basename$_LOG_GROUP", "resizable": true},
            {"x": 2, "y": 6, "width": 1, "height": 1, "name": "$basename$_SOURCES_FETCH"},
            {"x": 3, "y": 6, "width": 1, "height": 1, "name": "$basename$_COMPILE"}]},
        {"parent": "$basename$_LIST_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEL"}]},
        {"parent": "$basename$_NAME_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_EDIT"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_OK"}]},
        {"parent": "$basename$_SAVE_GROUP", "type": "GRID", "width": 1, "height": 1,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_BUTTON"}]},
        {"parent": "$basename$_TYPE_GROUP", "type": "GRID", "width": 4, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_PIPELINE_CHECK"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_GEOMETRY_CHECK"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_COMPUTE_CHECK"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_RAYTRACING_CHECK"}]},
        {"parent": "$basename$_MACROS_GROUP", "type": "GRID", "width": 1, "height": 1,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_MACROS_EDIT"}]},
        {"parent": "$basename$_SOURCES_GROUP", "type": "GRID", "width": 1, "height": 1,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SOURCES_EDIT"}]},
        {"parent": "$basename$_LOG_GROUP", "type": "GRID", "width": 1, "height": 1,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOG_EDIT"}]}
    ]
})";
}
