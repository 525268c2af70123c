#pragma once

namespace qvWinUi
{
    class TreeView;
}

namespace qvEditor
{
    struct GraphElementUiData;

    // The entries of the scene-tree menu, each acting on what was selected when the menu opened. The
    // changes come back as the replies of their messages, which every scene-graph panel hears.
    class GraphContextMenuCallbacks
    {
    public:
        // The one menu of every scene-graph panel.
        static constexpr const char* MENU_NAME = "sceneTreeMenu";
        static constexpr float MENU_WIDTH = 180.f;

        // Null: a node at the root.
        static void onAddNode(const GraphElementUiData* parent);
        // An entity in the default render queue under the node.
        static void onAddRenderable(const GraphElementUiData* node);
        static void onDeleteNode(const GraphElementUiData* node);
        static void onDeleteEntity(const GraphElementUiData* entity);
        // The render-info pop-up on the entity; returns once it closed.
        static void onEditRenderInfo(GraphElementUiData* entity);
        // The render-queue chooser, whose choice moves the entity to the chosen queue.
        static void onSelectRenderQueue(GraphElementUiData* entity);
        // The tree's highlight only: the engine's selection, the gizmo and the fields stay.
        static void onDeselect(qvWinUi::TreeView* tree);
    };
}
