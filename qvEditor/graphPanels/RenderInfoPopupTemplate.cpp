/*
 * Builds the render-info pop-up from an embedded JSON description and connects its widgets to the
 * callbacks. The description lists the widgets flat under the window; its layouts then place them
 * by name in nested grids. The window is built first, then the file explorer is made ready, and
 * then the widgets are bound. Binding finds each widget by its name, so it cannot come before the
 * building. The combos and lists get no content here: RenderInfoInterface adds the combo entries
 * and the fill functions show the element.
 */
#include <qvEditor/graphPanels/GraphInterfaceCreator.h>

#include <qvEditor/graphPanels/GraphInterfaceCallbacks.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <QuenvarResources/ResourceManager.h>

namespace qvEditor
{
    namespace
    {
        // "$basename$" becomes the window's fixed name.
        constexpr const char* RENDER_INFO_POPUP_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Render Info", "width": 900, "height": 400},
    "children": [
        {"name": "$basename$_SIMPLE_GROUP", "type": "GROUP_BOX"},
        {"name": "$basename$_SIMPLE_CHECK", "type": "CHECK_BOX", "label": "Simple"},
        {"name": "$basename$_SIMPLE_MESH_LABEL", "type": "STATIC", "label": "Mesh :"},
        {"name": "$basename$_SIMPLE_MESH_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_SIMPLE_SHADER_LABEL", "type": "STATIC", "label": "Rasterization Shader :"},
        {"name": "$basename$_SIMPLE_SHADER_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_SIMPLE_RT_SHADER_LABEL", "type": "STATIC", "label": "Raytracing Shader :"},
        {"name": "$basename$_SIMPLE_RT_SHADER_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_OR_LABEL", "type": "STATIC", "label": "Or"},
        {"name": "$basename$_ADVANCED_GROUP", "type": "GROUP_BOX"},
        {"name": "$basename$_ADVANCED_CHECK", "type": "CHECK_BOX", "label": "Advanced"},
        {"name": "$basename$_FILE_GROUP", "type": "GROUP_BOX", "label": "Declaration Files"},
        {"name": "$basename$_LOAD", "type": "BUTTON", "label": "Load", "maxSize": {"y": 24}},
        {"name": "$basename$_SAVE", "type": "BUTTON", "label": "Save", "maxSize": {"y": 24}},
        {"name": "$basename$_GROUP_GROUP", "type": "GROUP_BOX", "label": "Render Groups"},
        {"name": "$basename$_GROUP_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_GROUP_ADD", "type": "BUTTON", "label": "+", "maxSize": {"y": 24}},
        {"name": "$basename$_GROUP_DEL", "type": "BUTTON", "label": "-", "maxSize": {"y": 24}},
        {"name": "$basename$_LOD_GROUP", "type": "GROUP_BOX", "label": "Render LODs"},
        {"name": "$basename$_LOD_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_LOD_ADD", "type": "BUTTON", "label": "+", "maxSize": {"y": 24}},
        {"name": "$basename$_LOD_DEL", "type": "BUTTON", "label": "-", "maxSize": {"y": 24}},
        {"name": "$basename$_LOD_INFO_GROUP", "type": "GROUP_BOX", "label": "LOD Parameters"},
        {"name": "$basename$_MESH_LABEL", "type": "STATIC", "label": "Mesh :"},
        {"name": "$basename$_MESH_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_SHADER_LABEL", "type": "STATIC", "label": "Shader :"},
        {"name": "$basename$_SHADER_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_RT_SHADER_LABEL", "type": "STATIC", "label": "Raytracing Shader :"},
        {"name": "$basename$_RT_SHADER_COMBO", "type": "COMBO_BOX"},
        {"name": "$basename$_QUALITY_LABEL", "type": "STATIC", "label": "Quality Metric :"},
        {"name": "$basename$_QUALITY_EDIT", "type": "EDIT_BOX", "placeHolder": "Quality metric",
         "maxSize": {"x": 200, "y": 24}},
        {"name": "$basename$_QUALITY_BUTTON", "type": "BUTTON", "label": "Ok", "maxSize": {"x": 24, "y": 24}}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 1, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 0, "size": 80}, {"index": 1, "size": 24}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SIMPLE_GROUP"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_OR_LABEL"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_ADVANCED_GROUP"}]},
        {"parent": "$basename$_SIMPLE_GROUP", "type": "GRID", "width": 6, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 40}, {"index": 2, "size": 120}, {"index": 4, "size": 120}],
         "components": [
            {"x": 0, "y": 0, "width": 3, "height": 1, "name": "$basename$_SIMPLE_CHECK"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_MESH_LABEL"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_MESH_COMBO"},
            {"x": 2, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_SHADER_LABEL"},
            {"x": 3, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_SHADER_COMBO"},
            {"x": 4, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_RT_SHADER_LABEL"},
            {"x": 5, "y": 1, "width": 1, "height": 1, "name": "$basename$_SIMPLE_RT_SHADER_COMBO"}]},
        {"parent": "$basename$_ADVANCED_GROUP", "type": "GRID", "width": 3, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 150}, {"index": 1, "size": 150}],
         "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_ADVANCED_CHECK"},
            {"x": 2, "y": 0, "width": 1, "height": 2, "name": "$basename$_FILE_GROUP"},
            {"x": 0, "y": 1, "width": 1, "height": 2, "name": "$basename$_GROUP_GROUP"},
            {"x": 1, "y": 1, "width": 1, "height": 2, "name": "$basename$_LOD_GROUP"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$basename$_LOD_INFO_GROUP"}]},
        {"parent": "$basename$_FILE_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_LOAD"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE"}]},
        {"parent": "$basename$_GROUP_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_GROUP_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_GROUP_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_GROUP_DEL"}]},
        {"parent": "$basename$_LOD_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_LOD_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_LOD_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_LOD_DEL"}]},
        {"parent": "$basename$_LOD_INFO_GROUP", "type": "GRID", "width": 3, "height": 4,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 110}, {"index": 2, "size": 36}],
         "fixedSizeRows": [{"index": 0, "size": 30}, {"index": 1, "size": 30}, {"index": 2, "size": 30},
                           {"index": 3, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_MESH_LABEL"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_MESH_COMBO"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_SHADER_LABEL"},
            {"x": 1, "y": 1, "width": 2, "height": 1, "name": "$basename$_SHADER_COMBO"},
            {"x": 0, "y": 2, "width": 1, "height": 1, "name": "$basename$_RT_SHADER_LABEL"},
            {"x": 1, "y": 2, "width": 2, "height": 1, "name": "$basename$_RT_SHADER_COMBO"},
            {"x": 0, "y": 3, "width": 1, "height": 1, "name": "$basename$_QUALITY_LABEL"},
            {"x": 1, "y": 3, "width": 1, "height": 1, "name": "$basename$_QUALITY_EDIT"},
            {"x": 2, "y": 3, "width": 1, "height": 1, "name": "$basename$_QUALITY_BUTTON"}]}
    ]
})";

        // The callback receives no widget, so it has to find what it needs by name, as
        // onLoadButton does through renderInfoPopupElement. Being a plain function pointer, it can
        // only be a static method or a free function.
        void bindPopupClick(const char* suffix, void (*callback)()) { bindClick(renderInfoPart(suffix), callback); }

        // A suffix that finds no combo is skipped. The callback takes the combo as its argument,
        // which lets the simple and the LOD callbacks share postChosen without looking the widget
        // up again.
        void bindPopupCombo(const char* suffix, void (*callback)(qvWinUi::ComboBox*))
        {
            if (auto* combo = renderInfoPart<qvWinUi::ComboBox>(suffix))
                combo->setSelectionCallback(callback);
        }

        // Works as for the combos, but the two list callbacks ignore their argument and read the
        // selection by name, through selectedRenderGroupIndex and selectedRenderLodIndex.
        void bindPopupList(const char* suffix, void (*callback)(qvWinUi::ListBox*))
        {
            if (auto* list = renderInfoPart<qvWinUi::ListBox>(suffix))
                list->setSelectionCallback(callback);
        }

        // The explorer is a component of its own under a fixed name, not part of the window's
        // description, so a later opening of the pop-up can find and use the one made by an
        // earlier opening.
        void prepareRenderInfoExplorer()
        {
            qvWinUi::ComponentManager* manager = uiComponents();
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(manager->get(RENDER_INFO_EXPLORER_NAME));
            // Only a new explorer is set up: doing it at each opening would add the same filter to
            // it again.
            if (explorer == nullptr)
            {
                explorer = static_cast<qvWinUi::FileExplorer*>(
                    manager->createOrRetrieve(RENDER_INFO_EXPLORER_NAME, qvWinUi::FILE_EXPLORER));
                // The filter takes the extension without its dot, while the callbacks append
                // ".qvri" with it. The two have to change together, or the dialog would list other
                // files than those that are saved.
                explorer->addFilter("Render Info Decl Files", "qvri");
                explorer->setFollowSelfDir(true);
            }
            // Stands outside the test above, so each opening of the pop-up starts in the working
            // path again, whichever folder the explorer was in before.
            explorer->setCurrentDir(qvResources::ResourceManager::getInstance()->getWorkingPathAbsolute());
        }
    }

    qvWinUi::Component* GraphInterfaceCreator::createGraphRenderInfoPopup()
    {
        // "$basename$_LOAD" becomes "GRAPH_RENDER_SETTINGS_WINDOW_LOAD", the widget that
        // renderInfoPart finds for "_LOAD". The suffixes in the description, in the bindings below
        // and in the fill code therefore have to stay in step: one renamed alone would leave its
        // widget without a callback or without content.
        qvWinUi::Component* window = loadPanelTemplate(
            expandPanelTemplate(RENDER_INFO_POPUP_TEMPLATE, {{"$basename$", RENDER_INFO_WINDOW_NAME}}));
        // A failed build ends here, before the explorer is touched or anything is bound.
        // RenderInfoInterface gets the null as its root and then neither fills combos nor
        // subscribes to the trackers.
        if (window == nullptr)
            return nullptr;
        // The Load and Save callbacks fetch the explorer by name and give up when there is none,
        // so it has to exist before the user can press them.
        prepareRenderInfoExplorer();

        // Each of the two callbacks names the other box by its suffix, so renaming a check box
        // means changing the callbacks as well as the description.
        bindCheck(renderInfoPart<qvWinUi::CheckBox>("_SIMPLE_CHECK"), &GraphInterfaceCallbacks::onSimpleCheck);
        bindCheck(renderInfoPart<qvWinUi::CheckBox>("_ADVANCED_CHECK"), &GraphInterfaceCallbacks::onAdvancedCheck);
        // The simple combos act on the whole element, the ones bound further down on one LOD.
        // Choosing the mesh "Rock" here posts a SetEntityMeshMessage; choosing it in "_MESH_COMBO"
        // posts a LodMeshSwitch request with the selected group and LOD.
        bindPopupCombo("_SIMPLE_MESH_COMBO", &GraphInterfaceCallbacks::onSimpleMeshCombo);
        bindPopupCombo("_SIMPLE_SHADER_COMBO", &GraphInterfaceCallbacks::onSimpleShaderCombo);
        bindPopupCombo("_SIMPLE_RT_SHADER_COMBO", &GraphInterfaceCallbacks::onSimpleRtShaderCombo);
        // Load and Save share the explorer and the handling of the extension; they differ in the
        // flag given to the dialog and in the message posted.
        bindPopupClick("_LOAD", &GraphInterfaceCallbacks::onLoadButton);
        bindPopupClick("_SAVE", &GraphInterfaceCallbacks::onSaveButton);
        // This binding and the one for "_LOD_LIST" carry the user's selection down the levels: a
        // group fills the LOD list, a LOD fills its fields. Without them the lower levels would
        // stay empty after a click.
        bindPopupList("_GROUP_LIST", &GraphInterfaceCallbacks::onGroupListSelection);
        bindPopupClick("_GROUP_ADD", &GraphInterfaceCallbacks::onAddGroupButton);
        // Unlike the "+" button this one posts nothing at once: the callback opens a confirmation,
        // and does nothing when no group is selected.
        bindPopupClick("_GROUP_DEL", &GraphInterfaceCallbacks::onDelGroupButton);
        bindPopupList("_LOD_LIST", &GraphInterfaceCallbacks::onLodListSelection);
        bindPopupClick("_LOD_ADD", &GraphInterfaceCallbacks::onAddLodButton);
        bindPopupClick("_LOD_DEL", &GraphInterfaceCallbacks::onDelLodButton);
        // These three combos need both a group and a LOD selected; without them the callbacks post
        // nothing, even though the combos can be enabled.
        bindPopupCombo("_MESH_COMBO", &GraphInterfaceCallbacks::onLodMeshCombo);
        bindPopupCombo("_SHADER_COMBO", &GraphInterfaceCallbacks::onLodShaderCombo);
        bindPopupCombo("_RT_SHADER_COMBO", &GraphInterfaceCallbacks::onLodRtShaderCombo);
        // The button and the Enter key below run the same callback, which reads the text of
        // "_QUALITY_EDIT" at that moment. Editing the text alone sends nothing.
        bindPopupClick("_QUALITY_BUTTON", &GraphInterfaceCallbacks::onQualityButton);
        // Key repeats count: holding Enter sends again.
        bindEnter(renderInfoPart("_QUALITY_EDIT"), &GraphInterfaceCallbacks::onQualityButton);
        // The window is returned without an element in its data, which is where
        // renderInfoPopupElement looks for the one being edited. The combo entries also have to be
        // in place before fillRenderInfoPopup is called, because it selects them by label.
        return window;
    }
}
