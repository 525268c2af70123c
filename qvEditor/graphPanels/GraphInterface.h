#pragma once

#include <qvEditor/graph/GraphUiListener.h>
#include <qvEditor/panels/Interface.h>

#include <QuenvarWinUi/controls/TreeView.h>

#include <unordered_map>

namespace qvEditor
{
    // The scene-graph panel: the graph tracker's elements as a tree, the selected node's transform fields
    // and the gizmo's mode buttons. It holds no scene data: every change travels as a message, and the
    // replies come back through the tracker. Several panels show the same scene.
    class GraphInterface : public Interface, public GraphUiListener
    {
    public:
        // Builds the panel's components, registers with the tracker and shows every element it holds.
        GraphInterface();
        ~GraphInterface() override;

        qvMemory::StringView getTitle() override { return "Graph Interaction"; }
        void onPlaced() override {}

        void onAdded(GraphElementUiData* element) override;
        void onErased(GraphElementUiData* element) override;
        void onRenamed(const qvMemory::StringView&, GraphElementUiData*) override {}
        void onUpdated(GraphElementUiData* element) override;
        void onSelected(GraphElementUiData* element) override;
        void onCleared() override;

        // Makes the scene-graph panel the containers' GRAPH_INTERACTION kind.
        static void registerCreator();

    private:
        // Null once the panel's components are gone.
        qvWinUi::TreeView* tree() const;
        qvWinUi::TreeView::Item* itemOf(const GraphElementUiData* element) const;
        // The item and those below it leave the map.
        void forgetSubtree(qvWinUi::TreeView::Item* item);

        // Each element's item in this panel's tree, so that no change searches the tree item by item.
        std::unordered_map<const GraphElementUiData*, qvWinUi::TreeView::Item*> m_items;
    };
}
