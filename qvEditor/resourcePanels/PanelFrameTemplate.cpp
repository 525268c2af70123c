/*
 * Builds a resource panel from a JSON template whose common parts, the list, naming and saving
 * groups, are kept here as text. A panel's template pulls them in through placeholders such as
 * $frameChildren$ and $frameLayouts$, and the kind's row and the frame keys fill in what differs
 * between kinds. Loading expands the text, creates the components and then finds the panel by its
 * root name.
 */
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>

#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{
    namespace
    {
        // The list group alone, for a kind whose naming and saving sit elsewhere.
        const char* const LIST_GROUP_CHILDREN = R"(
        {"name": "$basename$_LIST_GROUP", "type": "GROUP_BOX", "label": "Existing Resources"},
        {"name": "$basename$_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_ADD", "type": "BUTTON", "label": "+"$listButtonKeys$},
        {"name": "$basename$_DEL", "type": "BUTTON", "label": "-"$listButtonKeys$})";

        // The list spans both columns of row 0; the two buttons share row 1, fixed at 30. The
        // names must match those in the children text, so a part renamed there has to be renamed
        // here as well.
        const char* const LIST_GROUP_LAYOUT = R"(
        {"parent": "$basename$_LIST_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEL"}]})";

        // The frame: the list group, then these.
        const char* const FRAME_CHILDREN = R"($listGroupChildren$,
        {"name": "$basename$_NAME_GROUP", "type": "GROUP_BOX", "label": "Naming"},
        {"name": "$basename$_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"$namingKeys$},
        {"name": "$basename$$rename$", "type": "BUTTON", "label": "Change"$namingKeys$},
        {"name": "$basename$_SAVE_GROUP", "type": "GROUP_BOX", "label": "Saving"},
        {"name": "$basename$$save$", "type": "BUTTON", "label": "Save"$saveKeys$})";

        // The second column, fixed at 100, holds the rename button, and the name edit takes the
        // remaining width.
        const char* const FRAME_LAYOUTS = R"($listGroupLayout$,
        {"parent": "$basename$_NAME_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_EDIT"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$$rename$"}]},
        {"parent": "$basename$_SAVE_GROUP", "type": "GRID", "width": 1, "height": 1$saveBorders$,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$$save$"}]})";
    }

    // The pairs run from outer to inner: $frameChildren$ brings in $listGroupChildren$, which
    // brings in $listButtonKeys$ and $basename$. Each piece of text here holds only placeholders
    // listed after its own, with $basename$ last because nearly all of them use it; keep that
    // order when adding one. The key texts directly follow a finished JSON value, so one that
    // isn't empty must start with a comma, as the $saveBorders$ text does.
    std::string expandFramedPanelTemplate(const char* text, const std::string& rootName, const ResourceKindRow& row,
                                          const PanelFrameKeys& keys)
    {
        return expandPanelTemplate(
            text,
            {{"$frameChildren$", FRAME_CHILDREN},
             {"$frameLayouts$", FRAME_LAYOUTS},
             {"$listGroupChildren$", LIST_GROUP_CHILDREN},
             {"$listGroupLayout$", LIST_GROUP_LAYOUT},
             {"$listButtonKeys$", keys.listButtons},
             {"$namingKeys$", keys.naming},
             {"$saveKeys$", keys.saveButton},
             {"$saveBorders$", keys.saveGroupBorders ? R"(, "internalBorderWidth": 2, "internalBorderHeight": 2)" : ""},
             {"$rename$", row.renameSuffix},
             {"$save$", row.saveSuffix},
             {"$basename$", rootName}});
    }

    // Null when the template does not load. Otherwise the result is looked up with an empty
    // suffix, so the template must name its outermost component exactly $basename$.
    qvWinUi::Component* loadFramedPanel(const char* text, const std::string& rootName, const ResourceKindRow& row,
                                        const PanelFrameKeys& keys)
    {
        if (loadPanelTemplate(expandFramedPanelTemplate(text, rootName, row, keys)) == nullptr)
            return nullptr;
        return findPanelPart(qvMemory::String(rootName.c_str()), "");
    }
}
