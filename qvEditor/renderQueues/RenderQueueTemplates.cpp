#include <qvEditor/renderQueues/RenderQueueInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name. Render queues are saved with the project only, so the
    // save button stays disabled.
    template <>
    const char* const RenderQueueInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Render Queues"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_PARAM_GROUP", "type": "GROUP_BOX", "label": "Parameters"},
        {"name": "$basename$_RAYTRACED_CHECK", "type": "CHECK_BOX", "label": "Raytraced"},
        {"name": "$basename$_RASTER_PARAM_GROUP", "type": "GROUP_BOX", "label": "Rasterization Parameters"},
        {"name": "$basename$_ORDER_CHECK", "type": "CHECK_BOX", "label": "Order Queue"},
        {"name": "$basename$_LOD_CHECK", "type": "CHECK_BOX", "label": "Use LODs"},
        {"name": "$basename$_FRUSTUM_CHECK", "type": "CHECK_BOX", "label": "Frustum Culling"},
        {"name": "$basename$_QUALITY_EDIT", "type": "EDIT_BOX", "placeHolder": "LOD quality factor",
         "maxSize": {"x": 200, "y": 24}},
        {"name": "$basename$_QUALITY_BUTTON", "type": "BUTTON", "label": "Ok", "maxSize": {"x": 24, "y": 24}}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 3, "height": 4,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 65}, {"index": 2, "size": 130}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 4, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_PARAM_GROUP"},
            {"x": 1, "y": 2, "width": 2, "height": 1, "name": "$basename$_RASTER_PARAM_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_PARAM_GROUP", "type": "GRID", "width": 1, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_RAYTRACED_CHECK"}]},
        {"parent": "$basename$_RASTER_PARAM_GROUP", "type": "GRID", "width": 3, "height": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 1, "size": 200}, {"index": 2, "size": 200}],
         "fixedSizeRows": [{"index": 0, "size": 40}, {"index": 1, "size": 40}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOD_CHECK"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_ORDER_CHECK"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_FRUSTUM_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_QUALITY_EDIT"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_QUALITY_BUTTON"}]}
    ]
})";
}
