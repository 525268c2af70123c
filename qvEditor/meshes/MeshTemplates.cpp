#include <qvEditor/meshes/MeshInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name in every text. The stats group's columns 2, 5 and 8 stay
    // empty: they keep the mesh, vertex-buffer and attribute blocks apart.
    const char* const MeshInterfaceCreator::STATS_GROUP_TEMPLATE = R"({
    "element": {"name": "$basename$_STATS_GROUP", "type": "GROUP_BOX", "label": "Stats"},
    "children": [
        $statChildren$
        {"name": "$basename$_VBUFFER_COMBO", "type": "COMBO_BOX", "enabled": false},
        {"name": "$basename$_LOAD", "type": "BUTTON", "label": "Load", "maxSize": {"y": 30}, "enabled": false},
        {"name": "$basename$_ATTRIBUTE_COMBO", "type": "COMBO_BOX", "enabled": false},
        {"name": "$basename$_ATTRIBUTE_GENERATE", "type": "BUTTON", "label": "Generate Attribute", "maxSize": {"y": 30},
         "enabled": false}
    ],
    "layouts": [
        {"parent": "$basename$_STATS_GROUP", "type": "GRID", "width": 11, "height": 5, "internalBorderWidth": 2,
         "fixedSizeCols": [{"index": 0, "size": 87}, {"index": 1, "size": 115}, {"index": 2, "size": 12},
                           {"index": 3, "size": 75}, {"index": 4, "size": 70}, {"index": 5, "size": 12},
                           {"index": 6, "size": 70}, {"index": 7, "size": 105}, {"index": 8, "size": 8},
                           {"index": 9, "size": 80}, {"index": 10, "size": 95}],
         "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}, {"index": 2, "size": 30},
                           {"index": 3, "size": 30}, {"index": 4, "size": 30}],
         "components": [
            $statCells$
            {"x": 3, "y": 0, "width": 2, "height": 1, "name": "$basename$_VBUFFER_COMBO"},
            {"x": 3, "y": 4, "width": 2, "height": 1, "name": "$basename$_LOAD"},
            {"x": 6, "y": 0, "width": 5, "height": 1, "name": "$basename$_ATTRIBUTE_COMBO"},
            {"x": 9, "y": 4, "width": 2, "height": 1, "name": "$basename$_ATTRIBUTE_GENERATE"}]}
    ]
})";

    // Drawn by the graphics thread.
    const char* const MeshInterfaceCreator::PREVIEW_TEMPLATE = R"({
    "element": {"name": "$basename$_PREVIEW", "type": "WINDOW", "label": ""}
})";

    // The list, naming and saving groups are the shared frame's; the stats group and the preview exist
    // before this text loads.
    const char* const MeshInterfaceCreator::MAIN_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Meshes"},
    "children": [
        $frameChildren$
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 1, "size": 150}, {"index": 3, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 180}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_STATS_GROUP"},
            {"x": 1, "y": 2, "width": 3, "height": 1, "name": "$basename$_PREVIEW"}]},
        $frameLayouts$
    ]
})";
}
