/*
 * Creates, erases and re-queues scene entities as request and reply pairs. Each answer() changes
 * the engine scene together with GraphManager's registry and returns the reply, or null when the
 * entity, node or queue it needs is not found. Each onReply() then brings the UI side up to date
 * through the element tracker, the change mark or the log. The two sides share only the entity's
 * id, so a move to another queue has to keep that id.
 */
#include <qvEditor/graph/EntityMessages.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/GraphMessageSupport.h>
#include <qvEditor/project/UnsavedChanges.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

namespace qvEditor
{
    std::unique_ptr<CreateEntityMessage> CreateEntityMessage::answer()
    {
        qvGraphics::Node* node = nullptr;
        if (m_parentId != 0)
        {
            // Resolved before anything is made, so a stale parent id ends the request without
            // leaving an entity in the queue.
            node = GraphMessageSupport::resolveNode(m_parentId, "create the entity");
            if (node == nullptr)
                return nullptr;
        }
        qvGraphics::RenderQueue* queue =
            qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        if (queue == nullptr)
        {
            postLogLine("Can't create the entity because the default render queue is missing.");
            return nullptr;
        }
        qvGraphics::Entity* entity = queue->addEntity();
        entity->setParentNode(node);

        GraphManager* graph = GraphManager::getInstance();
        const uint32_t id = graph->takeEntityId();
        graph->registerEntity(id, entity);
        auto element = std::make_unique<GraphElementUiData>();
        // The panel sends no element: the parent element is found on the UI side.
        element->setAsEntity(entity, nullptr);
        element->id = int32_t(id);
        // The registry keeps the raw pointer while the reply takes ownership. Moving the
        // unique_ptr does not change the element's address, so the entry still matches once the
        // tracker owns it.
        graph->registerElement(element.get(), entity);
        const qvMemory::StringView nodeName = node != nullptr ? node->getName() : qvMemory::StringView();
        return std::make_unique<CreateEntityMessage>(nodeName, m_parentId, std::move(element));
    }

    void CreateEntityMessage::onReply()
    {
        // A message built by the request constructor carries no element, so there is nothing to
        // store.
        if (m_element == nullptr)
            return;
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        // With a parent name, the parent is looked up by id among the stored elements. Without
        // one, the element keeps the parent it came with, which is null when answer() made it.
        GraphElementUiData* parent = !m_nodeName.empty() ? tracker->find(m_parentId) : m_element->parent;
        m_element->parent = parent;
        if (parent != nullptr)
            parent->children.push_back(m_element.get());
        // Comes last because add() tells the listeners at once, and by then the parent link must
        // be set. m_element is empty afterwards.
        tracker->add(std::move(m_element));
    }

    std::unique_ptr<EraseEntityMessage> EraseEntityMessage::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "erase the entity");
        if (entity == nullptr)
            return nullptr;
        GraphManager* graph = GraphManager::getInstance();
        graph->selectById(0);
        // The registry lets go before the render queue erases the entity, so no id or selection
        // still leads to it.
        graph->eraseEntity(entity);
        setGizmoNodesActive(false);
        entity->getRenderQueue()->eraseEntity(entity);
        return std::make_unique<EraseEntityMessage>(m_id);
    }

    void EraseEntityMessage::onReply() { GraphMessageSupport::eraseElement(m_id); }

    std::unique_ptr<ChangeEntityRenderQueueMessage> ChangeEntityRenderQueueMessage::answer()
    {
        qvGraphics::Entity* former = GraphMessageSupport::resolveEntity(m_id, "change the entity's render queue");
        if (former == nullptr)
            return nullptr;
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get(m_renderQueueName);
        if (queue == nullptr)
        {
            postLogLine(qvMemory::String("Can't assign render queue because '") + m_renderQueueName +
                        "' is not found. Aborting.");
            return nullptr;
        }
        // Already in that queue: nothing moves, but the reply still goes out, so the UI logs the
        // assignment and marks the project changed.
        if (queue == former->getRenderQueue())
            return std::make_unique<ChangeEntityRenderQueueMessage>(m_renderQueueName, m_id);

        GraphManager* graph = GraphManager::getInstance();
        // The selection and the element are read before eraseEntity() below, which drops both for
        // this entity.
        const bool selected = graph->selectedEntity == former;
        GraphElementUiData* element = graph->getElement(former);
        qvGraphics::Entity* moved = queue->addEntity();
        moved->setParentNode(former->getParentNode());
        moved->setRenderInfo(former->getRenderInfo());
        graph->eraseEntity(former);
        // The id was released just above and now names the new entity, so ids held by the UI stay
        // valid.
        graph->registerEntity(uint32_t(m_id), moved);
        if (element != nullptr)
            graph->registerElement(element, moved);
        // Erased only now, because the parent node and render info were read from it.
        former->getRenderQueue()->eraseEntity(former);
        if (selected)
            graph->selectById(uint32_t(m_id));
        return std::make_unique<ChangeEntityRenderQueueMessage>(m_renderQueueName, m_id);
    }

    // The element's entity pointer is the graphics thread's business; the UI only reads the id.
    void ChangeEntityRenderQueueMessage::onReply()
    {
        UnsavedChanges::markChanged();
        GraphMessageSupport::logLine(qvMemory::String("Assigned render queue : ") + m_renderQueueName);
    }
}
