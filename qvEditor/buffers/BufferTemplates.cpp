#include <qvEditor/buffers/BufferInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name.
    template <>
    const char* const BufferInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Buffers"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_SETTINGS_GROUP", "type": "GROUP_BOX", "label": "Settings"},
        {"name": "$basename$_SIZE_LABEL", "type": "STATIC", "label": "Element byte size :"},
        {"name": "$basename$_SIZE_EDIT", "type": "EDIT_BOX", "placeHolder": "Size", "onlyNumbers": true},
        {"name": "$basename$_COUNT_LABEL", "type": "STATIC", "label": "Element count :"},
        {"name": "$basename$_COUNT_EDIT", "type": "EDIT_BOX", "placeHolder": "Count", "onlyNumbers": true},
        {"name": "$basename$_UPDATE", "type": "BUTTON", "label": "Update"}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 2, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 150}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 2, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_SETTINGS_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_SETTINGS_GROUP", "type": "GRID", "width": 2, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SIZE_LABEL"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_SIZE_EDIT"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_COUNT_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_COUNT_EDIT"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_UPDATE"}]}
    ]
})";
}
