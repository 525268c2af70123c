/*
 * Ties render information to a scene node and a render queue and passes changes on to both. The
 * queue's strategy learns of slots through add and erase calls, and setRenderInfo erases the old
 * slots there before they are deleted. A node change goes to the nodes and then to the queue,
 * while the level bounds are merely marked dirty and worked out again when asked for.
 */
#include <QuenvarGraphics/scene/Entity.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderStrategy.h>

namespace qvGraphics
{
    Entity::Entity(RenderQueue* queue) : m_renderQueue(queue)
    {
        m_renderInfo._setParentEntity(this);
    }

    Entity::Entity(const Entity& other)
    : qvExport::Exportable(other), m_renderInfo(other.m_renderInfo), m_parentNode(other.m_parentNode),
      m_renderQueue(other.m_renderQueue)
    {
    }

    Entity& Entity::operator=(const Entity& other)
    {
        if (this == &other)
            return *this;
        // Copied before anything is cleared, so a failed allocation leaves the present slots in
        // place.
        EntityRenderInfo copy(other.m_renderInfo);
        m_renderInfo._clear();
        m_renderInfo._takeOver(std::move(copy));
        // _takeOver links the slots to the entity the information had, and this takes that link
        // away again.
        m_renderInfo._setParentEntity(nullptr);
        m_parentNode = other.m_parentNode;
        m_renderQueue = other.m_renderQueue;
        return *this;
    }

    Entity::~Entity()
    {
        Node* previous = m_parentNode;
        m_parentNode = nullptr;
        if (previous != nullptr)
            previous->_forgetTrackedEntity(this);
        m_renderQueue->updateEntityNode(this, previous);
        RenderStrategy* strategy = m_renderQueue->getRenderStrategy();
        // The slots are still alive here, because m_renderInfo is destroyed after this body.
        for (EntityRenderInfoSlot* slot : m_renderInfo.getSlots())
            strategy->updateEraseRenderSlot(this, slot);
    }

    void Entity::setRenderInfo(const EntityRenderInfo& info)
    {
        RenderStrategy* strategy = m_renderQueue->getRenderStrategy();
        for (EntityRenderInfoSlot* slot : m_renderInfo.getSlots())
            strategy->updateEraseRenderSlot(this, slot);
        // Copied before _takeOver deletes the old slots, since info may be this entity's own
        // information. Moving the copy keeps its slot addresses, so the queue is shown the same
        // slots that are added below.
        EntityRenderInfo copy(info);
        m_renderQueue->updateEntityRenderInfo(this, &m_renderInfo, &copy);
        m_renderInfo._takeOver(std::move(copy));
        for (EntityRenderInfoSlot* slot : m_renderInfo.getSlots())
            strategy->updateAddRenderSlot(this, slot);
    }

    void Entity::setParentNode(Node* node)
    {
        Node* previous = m_parentNode;
        m_parentNode = node;
        if (node != nullptr)
        {
            node->addEntityToTrack(this);
            setDirtyNodeTransform(true);
        }
        // Setting the same node again must not make it forget the entity it has just been given.
        if (previous != nullptr && previous != node)
            previous->_forgetTrackedEntity(this);
        m_renderQueue->updateEntityNode(this, previous);
    }

    void Entity::setDirtyNodeTransform(bool dirty)
    {
        for (EntityRenderInfoSlot* slot : m_renderInfo.getSlots())
            for (EntityRenderLodSlot* level : slot->getLods())
                level->setDirtyNodeTransform(dirty);
    }

    void Entity::exportClassToTree(qvExport::Node* tree)
    {
        tree->addMember("renderQueue")->setAsString(m_renderQueue->getName());
        if (m_parentNode != nullptr)
            tree->addMember("node")->setAsString(m_parentNode->getName());
        m_renderInfo.exportClassToTree(tree->addMember("renderInfo"));
    }

    void Entity::importClassFromTree(qvExport::Node* tree)
    {
        // The node comes first, so that bounds worked out while the levels import their meshes are
        // placed with its transform.
        if (const qvExport::Node* name = declaration::stringMember(tree, "node"))
            setParentNode(NodeManager::getInstance()->createOrRetrieve(name->getValueAsString()));
        if (qvExport::Node* info = declaration::objectMember(tree, "renderInfo"))
            m_renderInfo.importClassFromTree(info);
    }
}
