/*
 * Mirrors the tracker's scene elements as rows of one panel's tree. The constructor builds the
 * components and then listens to the tracker, whose notifications insert, relabel, select and
 * delete rows. A map from element to row serves these lookups and must change together with the
 * tree, or it would keep pointers to deleted rows. The transform fields are refreshed from the
 * same notifications.
 */
#include <qvEditor/graphPanels/GraphInterface.h>

#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graphPanels/GraphInterfaceCreator.h>
#include <qvEditor/graphPanels/NodeParams.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/PanelParts.h>

namespace qvEditor
{
    GraphInterface::GraphInterface()
    {
        // The root comes before the registration: the tracker reports the elements it already
        // holds, and onAdded() drops them when it finds no tree.
        setRoot(GraphInterfaceCreator::createInterface());
        GraphElementUiDataTracker::getInstance()->addListener(this);
    }

    // Before the base erases the components, so that no notification reaches a panel without them.
    GraphInterface::~GraphInterface()
    {
        if (GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstanceIfExisting())
            tracker->removeListener(this);
    }

    void GraphInterface::registerCreator()
    {
        InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION,
                                           []() -> Interface* { return new GraphInterface(); });
    }

    qvWinUi::TreeView* GraphInterface::tree() const
    {
        // The tree is looked up by name at each call and not kept, so a panel whose components are
        // gone yields null instead of a stale pointer.
        if (getRoot() == nullptr)
            return nullptr;
        return findPanelPart<qvWinUi::TreeView>(getRoot()->getComponentName(), "_TREE_TREE");
    }

    qvWinUi::TreeView::Item* GraphInterface::itemOf(const GraphElementUiData* element) const
    {
        auto found = m_items.find(element);
        return found != m_items.end() ? found->second : nullptr;
    }

    void GraphInterface::forgetSubtree(qvWinUi::TreeView::Item* item)
    {
        // The attached pointer serves as a key only and is not dereferenced, so this works
        // whatever became of the element. The children are reached through the item, which must
        // still exist.
        m_items.erase(static_cast<const GraphElementUiData*>(item->getAttachedData()));
        for (uint32_t i = 0; i < item->getChildCount(); ++i)
            forgetSubtree(item->getChild(i));
    }

    void GraphInterface::onAdded(GraphElementUiData* element)
    {
        qvWinUi::TreeView* view = tree();
        // An element already in the map is skipped, so a repeated notification makes no second
        // row.
        if (view == nullptr || element == nullptr || m_items.count(element) != 0)
            return;
        // A parent must be reported before its children: itemOf() gives null for an unknown parent
        // just as for none, and the row is then inserted without a parent item.
        m_items[element] = view->insertItem(element->name, element, itemOf(element->parent));
    }

    void GraphInterface::onErased(GraphElementUiData* element)
    {
        qvWinUi::TreeView::Item* item = itemOf(element);
        qvWinUi::TreeView* view = tree();
        if (item == nullptr || view == nullptr)
            return;
        // The map is cleaned first, since the walk reads the child items that go with the deleted
        // row.
        forgetSubtree(item);
        view->deleteItem(item, false);
    }

    void GraphInterface::onUpdated(GraphElementUiData* element)
    {
        qvWinUi::TreeView::Item* item = itemOf(element);
        qvWinUi::TreeView* view = tree();
        if (item == nullptr || view == nullptr)
            return;
        view->changeItemLabel(item, element->name);
        // Only a change of the node the fields show refreshes them: a late reply for another node (an
        // "Apply" just before a click elsewhere) would show that node's transform beside this one's row.
        qvWinUi::TreeView::Item* selected = view->getSelectedItem();
        const auto* shown =
            selected != nullptr ? static_cast<const GraphElementUiData*>(selected->getAttachedData()) : nullptr;
        // An entity counts as its parent node, a node as itself. With an entity of node A
        // selected, an update of A or of another entity of A refreshes the fields; an update of
        // node B does not.
        const auto ownerOf = [](const GraphElementUiData* e) {
            return e != nullptr && e->kind == GraphElementUiData::ENTITY ? e->parent : e;
        };
        if (shown != nullptr && ownerOf(shown) == ownerOf(element))
            fillNodeParams(element, getRoot()->getComponentName());
    }

    // A programmatic selection: the tree's selection callback does not run.
    void GraphInterface::onSelected(GraphElementUiData* element)
    {
        qvWinUi::TreeView* view = tree();
        if (view == nullptr)
            return;
        // A null or unknown element gives a null item, which removes the highlight.
        view->setSelectedItem(itemOf(element));
        fillNodeParams(element, getRoot()->getComponentName());
    }

    void GraphInterface::onCleared()
    {
        // The map is emptied even when the tree is gone, so no element pointer outlives the
        // clearing.
        m_items.clear();
        if (qvWinUi::TreeView* view = tree())
            view->clearItems();
    }
}
