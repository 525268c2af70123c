/*
 * Packs an entity's graph id and its two selection flags, read from the GraphManager at each call,
 * into one instance's 16 bytes.
 */
#include <qvEditor/picking/IdInstanceSlot.h>

#include <qvEditor/graph/GraphManager.h>

#include <QuenvarGraphics/scene/Entity.h>

#include <cstdint>
#include <cstring>

namespace qvEditor
{
    void IdInstanceSlot::fillDataBuffer(qvGraphics::Entity* entity, void* destination)
    {
        const GraphManager* graph = GraphManager::getInstance();
        uint32_t words[4] = {0, 0, 0, 0};
        if (entity != nullptr)
        {
            words[0] = graph->getEntityId(entity);
            words[1] = graph->selectedEntity == entity ? 1u : 0u;
            // Without the null test, an entity that has no parent would match an empty selection.
            words[2] = graph->selectedNode != nullptr && entity->getParentNode() == graph->selectedNode ? 1u : 0u;
        }
        std::memcpy(destination, words, sizeof words);
    }
}
