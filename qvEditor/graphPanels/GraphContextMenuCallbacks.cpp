/*
 * Opens the context menu of a scene tree and carries out its entries. A right-button release
 * empties the shared menu and refills it to suit the selected row: a node, an entity or nothing.
 * The entries capture raw element pointers and run later, so the handlers ask the tracker whether
 * an element is still held before they read it. Edits leave as messages to the engine, and no row
 * is added or removed here. The render-queue chooser and the render-info pop-up are handed their
 * entity before they are shown.
 */
#include <qvEditor/graphPanels/GraphContextMenuCallbacks.h>

#include <qvEditor/containers/PopupSupport.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graphPanels/GraphInterfaceCallbacks.h>
#include <qvEditor/graphPanels/NodeParams.h>
#include <qvEditor/graphPanels/RenderInfoInterface.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/renderQueues/RenderQueueInterface.h>

namespace qvEditor
{
    namespace
    {
        constexpr int32_t RIGHT_BUTTON = 2;

        // "_TREE_TREE" has 10 characters: "GRAPH_0_TREE_TREE" (17) shortens to the root's name
        // "GRAPH_0" (7).
        constexpr size_t TREE_SUFFIX_LENGTH = 10;

        void postSceneRequest(Message* message) { MessageOrchestrator::getInstance()->postToEngine(message); }

        // An entry runs after its menu closed: the element it captured may have gone meanwhile.
        bool stillHeld(const GraphElementUiData* element)
        {
            // Asking for an existing tracker avoids creating one just for the test; without a
            // tracker nothing counts as held. The element may be dangling, so its fields are not
            // read here, and callers must make this test before they read any.
            GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstanceIfExisting();
            return element != nullptr && tracker != nullptr && tracker->holds(element);
        }

        // The panel of the clicked tree ("<root>_TREE_TREE") shows the node's transform in its fields.
        void showNodeProperties(const GraphElementUiData* node, qvWinUi::TreeView* tree)
        {
            const qvMemory::StringView treeName = tree->getComponentName();
            // The length test keeps the unsigned subtraction below from wrapping around on a name
            // shorter than the suffix.
            if (!stillHeld(node) || treeName.getSize() < TREE_SUFFIX_LENGTH)
                return;
            fillNodeParams(node, qvMemory::StringView(treeName.getData(), treeName.getSize() - TREE_SUFFIX_LENGTH));
        }

        // Filling the menu runs nothing: the lambdas keep the pointers, and the handlers check
        // them when an entry is chosen.
        void fillNodeMenu(qvWinUi::ContextMenu* menu, const GraphElementUiData* node, qvWinUi::TreeView* tree)
        {
            menu->addItem("Add child Node", [node] { GraphContextMenuCallbacks::onAddNode(node); });
            menu->addItem("Add renderable", [node] { GraphContextMenuCallbacks::onAddRenderable(node); });
            menu->addSeparator();
            menu->addItem("Delete", [node] { GraphContextMenuCallbacks::onDeleteNode(node); });
            menu->addSeparator();
            menu->addItem("Properties", [node, tree] { showNodeProperties(node, tree); });
        }

        void fillEntityMenu(qvWinUi::ContextMenu* menu, GraphElementUiData* entity, qvWinUi::TreeView* tree)
        {
            menu->addItem("Edit render info", [entity] { GraphContextMenuCallbacks::onEditRenderInfo(entity); });
            menu->addSeparator();
            menu->addItem("Select render queue", [entity] { GraphContextMenuCallbacks::onSelectRenderQueue(entity); });
            menu->addSeparator();
            menu->addItem("Delete", [entity] { GraphContextMenuCallbacks::onDeleteEntity(entity); });
            menu->addSeparator();
            menu->addItem("Deselect", [tree] { GraphContextMenuCallbacks::onDeselect(tree); });
        }
    }

    void GraphInterfaceCallbacks::onSceneTreeClick(qvWinUi::Component* component, const qvWinUi::ClickEventData& click)
    {
        // The press is ignored and the release acted on, so one click opens the menu once. The
        // type test is what makes the cast to TreeView below valid.
        if (click.button != RIGHT_BUTTON || click.pressed || component == nullptr ||
            component->getComponentType() != qvWinUi::TREE_VIEW)
            return;
        // The menu is found by name and reused, so the entries of the previous opening, with the
        // pointers they captured, must go before new ones are added.
        qvWinUi::ContextMenu* menu = emptiedContextMenu(GraphContextMenuCallbacks::MENU_NAME);
        if (menu == nullptr)
            return;
        menu->setWidth(GraphContextMenuCallbacks::MENU_WIDTH);
        auto* tree = static_cast<qvWinUi::TreeView*>(component);
        qvWinUi::TreeView::Item* item = tree->getSelectedItem();
        auto* element = item != nullptr ? static_cast<GraphElementUiData*>(item->getAttachedData()) : nullptr;
        // With no row selected the new node goes to the root. A selected row without an attached
        // element gets no entries, as there is no kind to choose by.
        if (item == nullptr)
            menu->addItem("Add Node", [] { GraphContextMenuCallbacks::onAddNode(nullptr); });
        else if (element != nullptr && element->kind == GraphElementUiData::NODE)
            fillNodeMenu(menu, element, tree);
        else if (element != nullptr && element->kind == GraphElementUiData::ENTITY)
            fillEntityMenu(menu, element, tree);
        popupMenuAt(menu, component, click.position);
    }

    void GraphContextMenuCallbacks::onAddNode(const GraphElementUiData* parent)
    {
        // Null is a valid request here, while stillHeld() refuses it, so the test applies to a
        // given parent only.
        if (parent != nullptr && !stillHeld(parent))
            return;
        // Id 0 with an empty name asks for a node without a parent.
        postSceneRequest(parent != nullptr ? new CreateNodeMessage(parent->id, parent->name)
                                           : new CreateNodeMessage(0, qvMemory::StringView()));
    }

    void GraphContextMenuCallbacks::onAddRenderable(const GraphElementUiData* node)
    {
        if (!stillHeld(node))
            return;
        postSceneRequest(new CreateEntityMessage(node->id));
    }

    void GraphContextMenuCallbacks::onDeleteNode(const GraphElementUiData* node)
    {
        if (!stillHeld(node))
            return;
        // The message is given the id and not the pointer, so the element may go before the engine
        // handles the request.
        postSceneRequest(new EraseNodeMessage(node->id));
    }

    void GraphContextMenuCallbacks::onDeleteEntity(const GraphElementUiData* entity)
    {
        if (!stillHeld(entity))
            return;
        postSceneRequest(new EraseEntityMessage(entity->id));
    }

    void GraphContextMenuCallbacks::onSelectRenderQueue(GraphElementUiData* entity)
    {
        if (!stillHeld(entity))
            return;
        qvWinUi::Component* window = uiComponents()->get(RenderQueueInterfaceCallbacks::CHOOSER);
        // The chooser's state hangs on its window as attached data; without the window or that
        // data the entry does nothing.
        auto* chooser = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
        if (chooser == nullptr)
            return;
        // The target and the callback are set before the list is shown, so a choice finds this
        // entity and not the one of an earlier opening.
        chooser->target = entity;
        chooser->onChoice = &RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen;
        PopupListCreator::showNear(chooser);
    }

    void GraphContextMenuCallbacks::onDeselect(qvWinUi::TreeView* tree)
    {
        if (tree != nullptr)
            tree->setSelectedItem(nullptr);
    }

    // Modal: the pop-up's own loop keeps running the UI queue, so replies refresh it while it is open. One
    // at a time: a second opening while one is open is ignored.
    void GraphContextMenuCallbacks::onEditRenderInfo(GraphElementUiData* entity)
    {
        // The order matters: the kind is read through the pointer, so the element has to be known
        // as held first. A window already registered under the pop-up's name means one is open.
        if (!stillHeld(entity) || entity->kind != GraphElementUiData::ENTITY ||
            uiComponents()->get(RENDER_INFO_WINDOW_NAME) != nullptr)
            return;
        // The editor is a local that must outlive the modal call below: the window belongs to it,
        // and the descriptor and the focus lambda both point to that window.
        RenderInfoInterface editor;
        qvWinUi::Component* window = editor.getRoot();
        if (window == nullptr)
            return;
        // The entity is attached to the window before the controls are filled and before the user
        // can reach them, because the controls act on the element being edited.
        window->setData(entity);
        fillRenderInfoPopup(entity);

        qvWinUi::PopupCustomDescriptor popup;
        popup.component = window;
        popup.onShown = [window] { window->focusWindow(); };
        popup.flag = true;
        EditorPopups::showCustom(renderInfoPopupPosition(), popup);
    }
}
