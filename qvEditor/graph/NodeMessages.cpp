/*
 * Node edits asked for by the UI: moving a node, creating one, and erasing one with everything
 * below it. A request's answer() works on the engine's scene and returns null when it can't go
 * ahead, otherwise a new message of the same class that holds the result. That message's onReply()
 * then brings the element tracker's UI data into step. Both sides name things by the ids in the
 * GraphManager registry, so answer() updates that registry together with the scene, and the UI
 * looks its elements up by id when the reply arrives.
 */
#include <qvEditor/graph/NodeMessages.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/GraphMessageSupport.h>
#include <qvEditor/project/UnsavedChanges.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>

namespace qvEditor
{
    std::unique_ptr<UpdateNodeMessage> UpdateNodeMessage::replyFor(int32_t id, qvGraphics::Node& node)
    {
        auto snapshot = std::make_unique<NodeTransformUiData>();
        snapshot->fillFromEngine(node);
        return std::make_unique<UpdateNodeMessage>(id, std::move(snapshot));
    }

    std::unique_ptr<UpdateNodeMessage> UpdateNodeMessage::answer()
    {
        // The node of the element the fields were read for, which the reply updates: the engine's selection
        // may be another node's (a node without entities selects nothing).
        qvGraphics::Node* node = nullptr;
        if (GraphManager::isNodeId(uint32_t(m_id)))
            node = GraphMessageSupport::resolveNode(m_id, "apply the transform");
        else if (qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "apply the transform"))
            node = entity->getParentNode();
        // Reached with null when the id no longer resolves, and also for an entity that has no
        // parent node; in both cases nothing is changed and there is no reply.
        if (node == nullptr)
            return nullptr;
        node->setPositionAbsolute(m_position);
        node->setOrientationAbsolute(m_orientation);
        node->setScaleAbsolute(m_scale);
        // The snapshot is read back from the node after the three setters, so the UI shows what
        // the engine now holds rather than the numbers it sent.
        return replyFor(m_id, *node);
    }

    void UpdateNodeMessage::onReply()
    {
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        GraphElementUiData* element = tracker->find(m_id);
        // The element may have been erased while the reply was on its way. A message built in the
        // request shape has no snapshot to copy.
        if (element == nullptr || m_snapshot == nullptr)
            return;
        // An entity's transform is its parent node's.
        GraphElementUiData* owner = element->kind == GraphElementUiData::ENTITY ? element->parent : element;
        if (owner != nullptr)
        {
            // The transform is allocated on first use; later replies copy into the same object, so
            // pointers to it stay good.
            if (owner->transform == nullptr)
                owner->transform = std::make_unique<NodeTransformUiData>();
            *owner->transform = *m_snapshot;
        }
        UnsavedChanges::markChanged();
        // Listeners are given the element of the message's id. For an entity that is the entity's
        // own element, although the values were written to its parent's.
        for (GraphUiListener* listener : tracker->listeners())
            listener->onUpdated(element);
    }

    std::unique_ptr<CreateNodeMessage> CreateNodeMessage::answer()
    {
        qvGraphics::Node* parent = nullptr;
        // The name only decides whether there is a parent; the parent itself is found by id.
        if (!m_parentName.empty())
        {
            // Resolved before the node is created, so that a vanished parent leaves no stray node
            // behind.
            parent = GraphMessageSupport::resolveNode(m_parentId, "create the node");
            if (parent == nullptr)
                return nullptr;
        }
        qvGraphics::Node* node = qvGraphics::NodeManager::getInstance()->create();
        if (parent != nullptr)
            node->setParentNode(parent);
        GraphManager* graph = GraphManager::getInstance();
        auto element = std::make_unique<GraphElementUiData>();
        // No parent element is given here: onReply() sets that link from what the tracker holds by
        // then.
        element->setAsNode(node, nullptr);
        element->id = int32_t(graph->takeNodeId());
        // Registered before the reply leaves, so that the UI can use the new id in its very next
        // request.
        graph->registerNode(uint32_t(element->id), node);
        return std::make_unique<CreateNodeMessage>(m_parentId, std::move(element), m_parentName);
    }

    void CreateNodeMessage::onReply()
    {
        if (m_element == nullptr)
            return;
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        // A project's node comes with its parent element already set (the name is then empty); it must be
        // one the tracker still holds.
        GraphElementUiData* parent = !m_parentName.empty()               ? tracker->find(m_parentId)
                                     : tracker->holds(m_element->parent) ? m_element->parent
                                                                         : nullptr;
        m_element->parent = parent;
        // The parent's list takes a raw pointer, while ownership goes to the tracker. The pointer
        // must be taken before add(), because the move leaves m_element null.
        if (parent != nullptr)
            parent->children.push_back(m_element.get());
        tracker->add(std::move(m_element));
    }

    namespace
    {
        // Depth first: a node's entities, its children, then the node itself.
        void eraseSubtree(qvGraphics::Node* node, std::vector<int32_t>& erasedIds)
        {
            GraphManager* graph = GraphManager::getInstance();
            // Entity 0 is asked for again on each pass, so both branches below must take the
            // entity off this node's tracking, or the loop would not end.
            while (qvGraphics::Entity* entity = node->getTrackedEntity(0))
            {
                // The id has to be read before eraseEntity() drops the entity from the registry.
                // Id 0 means it was not registered, so there is no element for the UI to erase.
                if (const uint32_t id = graph->getEntityId(entity))
                    erasedIds.push_back(int32_t(id));
                graph->eraseEntity(entity);
                if (entity->getRenderQueue() != nullptr)
                    entity->getRenderQueue()->eraseEntity(entity);
                else
                    node->stopEntityTracking(entity);
            }
            // Erasing a child changes the parent's list.
            std::vector<qvGraphics::Node*> children;
            for (unsigned int i = 0; i < node->getNumChildNode(); ++i)
                children.push_back(node->getChildNode(i));
            for (qvGraphics::Node* child : children)
                eraseSubtree(child, erasedIds);
            // Added after the whole subtree's ids. If node A tracks entity a and has a child B
            // tracking entity b, the list reads a, b, B, A.
            if (const uint32_t id = graph->getNodeId(node))
                erasedIds.push_back(int32_t(id));
            graph->eraseNode(node);
            // The name is passed as a copy of its own, so it does not depend on the node that is
            // being erased.
            qvGraphics::NodeManager::getInstance()->erase(qvMemory::String(node->getName()));
        }
    }

    std::unique_ptr<EraseNodeMessage> EraseNodeMessage::answer()
    {
        qvGraphics::Node* node = GraphMessageSupport::resolveNode(m_id, "erase the node");
        if (node == nullptr)
            return nullptr;
        // The selection and the gizmo are let go first, so that neither is left on a node or
        // entity of the subtree while it is taken apart.
        GraphManager::getInstance()->selectById(0);
        setGizmoNodesActive(false);
        std::vector<int32_t> erasedIds;
        eraseSubtree(node, erasedIds);
        return std::make_unique<EraseNodeMessage>(m_id, std::move(erasedIds));
    }

    void EraseNodeMessage::onReply()
    {
        // Going through the list in order erases child elements before the element of their
        // parent.
        for (int32_t id : m_erasedIds)
            GraphMessageSupport::eraseElement(id);
    }
}
