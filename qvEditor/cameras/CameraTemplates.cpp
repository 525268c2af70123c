#include <qvEditor/cameras/CameraInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name. The state group places its parts relative to each other.
    const char* const CameraInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_STATE_GROUP", "type": "GROUP_BOX", "label": "State"},
        {"name": "$basename$_STATE_X", "type": "EDIT_BOX", "placeHolder": "x"},
        {"name": "$basename$_STATE_Y", "type": "EDIT_BOX", "placeHolder": "y"},
        {"name": "$basename$_STATE_Z", "type": "EDIT_BOX", "placeHolder": "z"},
        {"name": "$basename$_STATE_UPDATE", "type": "BUTTON", "label": "Ok", "enabled": false},
        {"name": "$basename$_STATE_FROM_ACTIVE", "type": "BUTTON", "label": "From active Camera", "enabled": false}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 3, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 2, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_STATE_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_STATE_GROUP", "type": "RELATIVE",
         "components": [
            {"name": "$basename$_STATE_X", "area": {"x": 2, "y": 2, "width": 100, "height": 54}},
            {"name": "$basename$_STATE_Y", "relativeTo": "$basename$_STATE_X", "position": "RIGHT",
             "area": {"x": 2, "y": 0, "width": 100, "height": 54}},
            {"name": "$basename$_STATE_Z", "relativeTo": "$basename$_STATE_Y", "position": "RIGHT",
             "area": {"x": 2, "y": 0, "width": 100, "height": 54}},
            {"name": "$basename$_STATE_UPDATE", "relativeTo": "$basename$_STATE_Z", "position": "RIGHT",
             "area": {"x": 20, "y": 27, "width": 50, "height": 54}},
            {"name": "$basename$_STATE_FROM_ACTIVE", "relativeTo": "$basename$_STATE_X", "position": "BOTTOM",
             "area": {"x": 75, "y": 27, "width": 150, "height": 54}}]}
    ]
})";
}
