#include <qvEditor/materials/MaterialInterface.h>

namespace qvEditor
{
    // "$basename$" becomes the panel's root name; the list, naming and saving groups are the shared frame's.
    // The slot groups exist before this text loads; "$slotPlacements$" places them in the PBS group.
    const char* const MaterialInterfaceCreator::TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Materials"},
    "children": [
        $frameChildren$,
        {"name": "$basename$_TYPE_GROUP", "type": "GROUP_BOX", "label": "Type"},
        {"name": "$basename$_TYPE_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_PBS_GROUP", "type": "GROUP_BOX", "label": "PBS"},
        {"name": "$basename$_PREVIEW_GROUP", "type": "GROUP_BOX", "label": "Preview"},
        {"name": "$basename$_PREVIEW_WINDOW", "type": "WINDOW", "label": ""}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 1, "size": 530}, {"index": 3, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 1, "size": 65}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_TYPE_GROUP"},
            {"x": 1, "y": 2, "width": 1, "height": 1, "name": "$basename$_PBS_GROUP"},
            {"x": 2, "y": 1, "width": 2, "height": 2, "name": "$basename$_PREVIEW_GROUP"}]},
        $frameLayouts$,
        {"parent": "$basename$_TYPE_GROUP", "type": "GRID", "width": 1, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_TYPE_COMBO"}]},
        {"parent": "$basename$_PBS_GROUP", "type": "RELATIVE",
         "components": [$slotPlacements$]},
        {"parent": "$basename$_PREVIEW_GROUP", "type": "GRID", "width": 1, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_PREVIEW_WINDOW"}]}
    ]
})";

    // "$slot$" is the slot's suffix; "$valueChildren$" and "$valueLayout$" hold the value edit or slider and
    // the "Or" below it (nothing for a slot without value), "$namePlace$" where the texture's name sits.
    const char* const MaterialInterfaceCreator::SLOT_TEMPLATE = R"({
    "element": {"name": "$basename$_$slot$_GROUP", "type": "GROUP_BOX", "label": "$label$"},
    "children": [$valueChildren$
        {"name": "$basename$_$slot$_TEXTURE_NAME", "type": "STATIC", "label": "-"},
        {"name": "$basename$_$slot$_TEXTURE_CHANNELS", "type": "COMBO_BOX"},
        {"name": "$basename$_$slot$_TEXTURE_SEARCH", "type": "BUTTON", "label": "..."}
    ],
    "layouts": [
        {"parent": "$basename$_$slot$_GROUP", "type": "RELATIVE",
         "components": [$valueLayout$
            {"name": "$basename$_$slot$_TEXTURE_NAME", $namePlace$"width": 140, "height": 24}},
            {"name": "$basename$_$slot$_TEXTURE_CHANNELS", "relativeTo": "$basename$_$slot$_TEXTURE_NAME",
             "position": "RIGHT", "area": {"x": 2, "y": 0, "width": 58, "height": 36}},
            {"name": "$basename$_$slot$_TEXTURE_SEARCH", "relativeTo": "$basename$_$slot$_TEXTURE_CHANNELS",
             "position": "RIGHT", "area": {"x": 2, "y": 0, "width": 24, "height": 24}}]}
    ]
})";
}
