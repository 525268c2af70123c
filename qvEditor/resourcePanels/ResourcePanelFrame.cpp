/*
 * Fills a JSON text with one resource kind's names, loads it as the common window, then loads the
 * kind's own text on top. The shared text declares the controls and then three grids that place
 * them in their group boxes by name, so a control's name must match in both places. Both texts get
 * the same root name, which lets the second refer to controls of the first.
 */
#include <qvEditor/resourcePanels/ResourcePanelFrame.h>

#include <qvEditor/panels/InterfaceContainerType.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{
    namespace
    {
        // "$basename$" is the panel's root, "$title$" the kind's panel title, "$rename$" and "$save$" the
        // suffixes of its two buttons.
        const char* const FRAME_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "$title$"},
    "children": [
        {"name": "$basename$_LIST_GROUP", "type": "GROUP_BOX", "label": "Existing Resources"},
        {"name": "$basename$_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_ADD", "type": "BUTTON", "label": "+"},
        {"name": "$basename$_DEL", "type": "BUTTON", "label": "-"},
        {"name": "$basename$_NAME_GROUP", "type": "GROUP_BOX", "label": "Naming"},
        {"name": "$basename$_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"},
        {"name": "$basename$$rename$", "type": "BUTTON", "label": "Change"},
        {"name": "$basename$_SAVE_GROUP", "type": "GROUP_BOX", "label": "Saving"},
        {"name": "$basename$$save$", "type": "BUTTON", "label": "Save"}
    ],
    "layouts": [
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
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$$rename$"}]},
        {"parent": "$basename$_SAVE_GROUP", "type": "GRID", "width": 1, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$$save$"}]}
    ]
})";
    }

    qvWinUi::Component* loadResourcePanelFrame(const std::string& rootName, const ResourceKindRow& row)
    {
        // The caption comes from the container type's entry, not from the resource row itself.
        const qvMemory::StringView title = getInterfaceContainerTypeInfo(row.containerType).title;
        // The title is copied by pointer and size, so it need not end in a null. Button names join
        // two marks: root P with suffix _X turns "$basename$$rename$" into P_X, in the child list
        // and in the grid alike.
        return loadPanelTemplate(expandPanelTemplate(FRAME_TEMPLATE, {{"$basename$", rootName},
                                                                      {"$title$", std::string(title.getData(), title.getSize())},
                                                                      {"$rename$", row.renameSuffix},
                                                                      {"$save$", row.saveSuffix}}));
    }

    qvWinUi::Component* loadResourcePanel(const std::string& rootName, const ResourceKindRow& row, const char* kindTemplate)
    {
        qvWinUi::Component* root = loadResourcePanelFrame(rootName, row);
        // The frame has to load first, and the || skips the kind's template when it did not. Only
        // "$basename$" is filled in here, so that template cannot use the title or suffix marks.
        if (root == nullptr || loadPanelTemplate(expandPanelTemplate(kindTemplate, {{"$basename$", rootName}})) == nullptr)
            return nullptr;
        // The component from the second load serves only as a success test; callers get the
        // frame's root.
        return root;
    }
}
