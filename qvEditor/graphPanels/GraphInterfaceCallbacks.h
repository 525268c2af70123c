#pragma once

#include <QuenvarMemory/StringView.h>
#include <QuenvarWinUi/InputEvents.h>

namespace qvWinUi
{
    class Button;
    class CheckBox;
    class ComboBox;
    class Component;
    class ListBox;
    class TreeView;
}

namespace qvEditor
{
    // What the scene-graph panel's tree and transform fields do, and what the render-info pop-up's controls
    // do. UI thread; everything reaches the engine as a message.
    class GraphInterfaceCallbacks
    {
    public:
        static constexpr float RADIANS_PER_DEGREE = 0.017453292f;

        // The right button's release opens the scene-tree menu for the tree's selection.
        static void onSceneTreeClick(qvWinUi::Component* tree, const qvWinUi::ClickEventData& click);
        // The user's change of selection asks the graphics thread to select by the element's id: a node
        // stands for its first entity, and no selection is id 0.
        static void onSceneTreeSelection(qvWinUi::TreeView* tree);
        // "Apply": the fields of the transform group of that name go to the engine's selected node.
        static void onNodeApplyButton(qvWinUi::Button* button, const qvMemory::StringView& groupName);

        // The render-info pop-up's controls, acting on the element it edits. Only the other mode's check box
        // can be clicked: it switches the entity's mode.
        static void onSimpleCheck(qvWinUi::CheckBox* check);
        static void onAdvancedCheck(qvWinUi::CheckBox* check);
        // The simple description's slot 0, LOD 0; "S. " entries are shaders, "M. " entries materials.
        static void onSimpleMeshCombo(qvWinUi::ComboBox* combo);
        static void onSimpleShaderCombo(qvWinUi::ComboBox* combo);
        static void onSimpleRtShaderCombo(qvWinUi::ComboBox* combo);
        // The file dialog's choice, with ".qvri" added unless the name ends with it.
        static void onLoadButton();
        static void onSaveButton();
        // The full mode's groups and LODs; what needs a selection does nothing without one.
        static void onGroupListSelection(qvWinUi::ListBox* list);
        static void onAddGroupButton();
        static void onDelGroupButton();
        static void onLodListSelection(qvWinUi::ListBox* list);
        static void onAddLodButton();
        static void onDelLodButton();
        static void onLodMeshCombo(qvWinUi::ComboBox* combo);
        static void onLodShaderCombo(qvWinUi::ComboBox* combo);
        static void onLodRtShaderCombo(qvWinUi::ComboBox* combo);
        // The quality field's number (text that does not start with one sends 0).
        static void onQualityButton();
    };
}
