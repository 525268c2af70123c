#include <qvEditor/project/LoadProjectMessage.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/NodeMessages.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/scene/Node.h>

#include <memory>

namespace qvEditor
{
    namespace
    {
        // One slot of one level: the simple description; anything else but no slot: the full one.
        void describeRenderInfo(GraphElementUiData& element, const qvGraphics::EntityRenderInfo& info)
        {
            const auto& slots = info.getSlots();
            if (slots.empty())
                return;
            if (slots.size() == 1 && slots[0]->getLods().size() == 1 && slots[0]->getLod(0) != nullptr)
                element.simpleRender->fillFromEngine(*slots[0]->getLod(0));
            else
                element.setComplexRenderInfo(info);
        }

        void rebuildEntity(qvGraphics::Entity* entity, qvGraphics::Node* node, GraphElementUiData* nodeElement,
                           int32_t nodeId)
        {
            GraphManager* graph = GraphManager::getInstance();
            auto element = std::make_unique<GraphElementUiData>();
            element->setAsEntity(entity, nodeElement);
            const uint32_t id = graph->takeEntityId();
            graph->registerEntity(id, entity);
            graph->registerElement(element.get(), entity);
            element->id = int32_t(id);
            describeRenderInfo(*element, entity->getRenderInfo());
            MessageOrchestrator::getInstance()->postToUi(
                new CreateEntityMessage(node->getName(), nodeId, std::move(element)));
        }

        // Each element is complete when posted and never read here again: the UI thread may have taken
        // it, so the ids go down the tree beside the pointers, which only the UI thread follows.
        void rebuildNode(qvGraphics::Node* node, GraphElementUiData* parentElement, int32_t parentId)
        {
            if (node == nullptr)
                return;
            GraphManager* graph = GraphManager::getInstance();
            auto element = std::make_unique<GraphElementUiData>();
            element->setAsNode(node, parentElement);
            element->id = int32_t(graph->takeNodeId());
            // The panels name nodes by these ids only: without it no request could reach a loaded node.
            graph->registerNode(uint32_t(element->id), node);
            GraphElementUiData* nodeElement = element.get();
            const int32_t nodeId = element->id;
            MessageOrchestrator::getInstance()->postToUi(
                new CreateNodeMessage(parentId, std::move(element), qvMemory::StringView()));
            for (unsigned int i = 0; qvGraphics::Entity* entity = node->getTrackedEntity(i); ++i)
                rebuildEntity(entity, node, nodeElement, nodeId);
            for (unsigned int i = 0; i < node->getNumChildNode(); ++i)
                rebuildNode(node->getChildNode(i), nodeElement, nodeId);
        }
    }

    namespace ProjectLoadInternals
    {
        void rebuildGraph(qvGraphics::Node* node, GraphElementUiData* parentElement)
        {
            rebuildNode(node, parentElement, parentElement != nullptr ? parentElement->id : 0);
        }
    }
}
