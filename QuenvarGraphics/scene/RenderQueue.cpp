/*
 * Implements a queue that owns its entities through raw pointers: they are made with new and
 * deleted on erase, on clear or with the queue. What gets drawn is left to the strategy, which is
 * told of the existing slots when it is installed and bakes commands on request. Import creates
 * entities through the virtual addEntity, so a derived queue that overrides it takes part in
 * loading as well.
 */
#include <QuenvarGraphics/scene/RenderQueue.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/Entity.h>

#include <algorithm>

namespace qvGraphics
{
    RenderQueue::RenderQueue() : m_strategy(new DefaultRenderStrategy())
    {
    }

    RenderQueue::~RenderQueue()
    {
        // Virtual calls no longer reach a derived class from here, and the qualified name says so.
        // Clearing comes before the delete below, so an owned strategy still exists while the
        // entities are destroyed.
        RenderQueue::clearQueue();
        if (m_ownsStrategy)
            delete m_strategy;
    }

    Entity* RenderQueue::addEntity()
    {
        m_entities.push_back(new Entity(this));
        return m_entities.back();
    }

    void RenderQueue::eraseEntity(Entity* entity)
    {
        // An entity that this queue does not hold is not found, and so it is left alone instead of
        // being deleted.
        const auto found = std::find(m_entities.begin(), m_entities.end(), entity);
        if (found == m_entities.end())
            return;
        // Unlisted before it is deleted, so code run by the entity's destructor does not find it
        // in the queue.
        m_entities.erase(found);
        delete entity;
    }

    void RenderQueue::clearQueue()
    {
        // Each entity is taken out before it is destroyed, so the hooks never see a freed one listed.
        std::vector<Entity*> entities;
        entities.swap(m_entities);
        for (Entity* entity : entities)
            delete entity;
    }

    void RenderQueue::setRenderStrategy(RenderStrategy* strategy)
    {
        if (m_ownsStrategy)
        {
            // The owned default already fulfils a request for null, so it stays together with what
            // it knows of the slots.
            if (strategy == nullptr)
                return;
            delete m_strategy;
        }
        // Ownership follows the argument: null means that the default made on the next line
        // belongs to the queue, while a host's strategy is never deleted here.
        m_ownsStrategy = strategy == nullptr;
        m_strategy = strategy != nullptr ? strategy : new DefaultRenderStrategy();
        for (Entity* entity : m_entities)
            for (EntityRenderInfoSlot* slot : entity->getRenderInfo().getSlots())
                m_strategy->updateAddRenderSlot(entity, slot);
    }

    RenderCommandQueue RenderQueue::bakeRenderCommandQueue(Shader* overrideShader, bool backToFront)
    {
        return m_strategy->bakeRenderCommandQueue(overrideShader, backToFront);
    }

    void RenderQueue::shaderErased(Shader* shader)
    {
        for (Entity* entity : m_entities)
            entity->getRenderInfo().shaderErased(shader);
    }

    void RenderQueue::exportClassToTree(qvExport::Node* tree)
    {
        tree->addMember("name")->setAsString(m_name);
        if (m_raytraced)
            tree->addMember("raytraced")->setAsBool(true);
        if (m_entities.empty())
            return;
        qvExport::Node* entities = tree->addMember("entities");
        for (Entity* entity : m_entities)
            entity->exportClassToTree(entities->addElement());
    }

    void RenderQueue::importClassFromTree(qvExport::Node* tree)
    {
        // Export writes this member only when the flag is true; when the lookup gives null, the
        // current value stays.
        if (const qvExport::Node* raytraced = declaration::boolMember(tree, "raytraced"))
            m_raytraced = raytraced->getValueAsBool();
        qvExport::Node* entities = declaration::arrayMember(tree, "entities");
        if (entities == nullptr)
            return;
        // Nothing is cleared first: importing two entities into a queue that holds three leaves
        // five.
        for (unsigned int i = 0; i < entities->getArraySize(); ++i)
            addEntity()->importClassFromTree(entities->getArrayElement(i));
    }
}
