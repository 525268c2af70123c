/*
 * Keeps two-way maps between ids, entities, nodes and UI elements, plus the current selection.
 * Registering goes through pair() and erasing through unpairByFirst(), so both directions change
 * together and a lookup from either side agrees. The pointers are not owned, so an object has to
 * be erased here before the engine destroys it.
 */
#include <qvEditor/graph/GraphManager.h>

#include <QuenvarGraphics/scene/Entity.h>

namespace qvEditor
{
    namespace
    {
        // Each map pair changes together, so each map stays the exact reverse of its partner.
        template <class A, class B>
        void pair(std::map<A, B>& forward, std::map<B, A>& backward, A a, B b)
        {
            // Old partners on both sides are dropped first. If id 5 named E1 and is now paired
            // with E2, E1 loses its reverse entry; if E2 had id 4 before, id 4 goes too.
            auto previous = forward.find(a);
            if (previous != forward.end())
                backward.erase(previous->second);
            auto reverse = backward.find(b);
            if (reverse != backward.end())
                forward.erase(reverse->second);
            forward[a] = b;
            backward[b] = a;
        }

        template <class A, class B>
        void unpairByFirst(std::map<A, B>& forward, std::map<B, A>& backward, A a)
        {
            auto found = forward.find(a);
            if (found == forward.end())
                return;
            // The backward entry goes first, because its key is read from the forward entry.
            backward.erase(found->second);
            forward.erase(found);
        }

        template <class K, class V>
        V lookUp(const std::map<K, V>& map, K key)
        {
            auto found = map.find(key);
            // A missing key gives the zero value: 0 for an id, null for a pointer.
            return found != map.end() ? found->second : V{};
        }
    }

    void GraphManager::registerEntity(uint32_t id, qvGraphics::Entity* entity)
    {
        // 0 and null mean "not found" in lookups, so neither may become a key.
        if (id != 0 && entity != nullptr)
            pair(m_idToEntity, m_entityToId, id, entity);
    }

    void GraphManager::registerElement(GraphElementUiData* element, qvGraphics::Entity* entity)
    {
        if (element != nullptr && entity != nullptr)
            pair(m_elementToEntity, m_entityToElement, element, entity);
    }

    void GraphManager::registerNode(uint32_t id, qvGraphics::Node* node)
    {
        // The base itself is refused: 0xFFFF0001 is the lowest node id accepted.
        if (isNodeId(id) && node != nullptr)
            pair(m_idToNode, m_nodeToId, id, node);
    }

    uint32_t GraphManager::getEntityId(qvGraphics::Entity* entity) const { return lookUp(m_entityToId, entity); }
    uint32_t GraphManager::getNodeId(qvGraphics::Node* node) const { return lookUp(m_nodeToId, node); }
    qvGraphics::Entity* GraphManager::getEntity(uint32_t id) const { return lookUp(m_idToEntity, id); }
    qvGraphics::Node* GraphManager::getNode(uint32_t id) const { return lookUp(m_idToNode, id); }
    GraphElementUiData* GraphManager::getElement(qvGraphics::Entity* entity) const
    {
        return lookUp(m_entityToElement, entity);
    }

    void GraphManager::eraseEntity(qvGraphics::Entity* entity)
    {
        auto element = m_entityToElement.find(entity);
        // The element pair and the id are removed independently, as an entity may have one without
        // the other.
        if (element != m_entityToElement.end())
            unpairByFirst(m_elementToEntity, m_entityToElement, element->second);
        auto id = m_entityToId.find(entity);
        if (id != m_entityToId.end())
            unpairByFirst(m_idToEntity, m_entityToId, id->second);
        // A selection left on a destroyed entity would reach it through the picking slot.
        if (selectedEntity == entity && entity != nullptr)
            selectById(0);
    }

    void GraphManager::eraseNode(qvGraphics::Node* node)
    {
        auto id = m_nodeToId.find(node);
        if (id != m_nodeToId.end())
            unpairByFirst(m_idToNode, m_nodeToId, id->second);
        // Clears the selected entity as well, not just the node. The null test keeps a call with
        // null from clearing a selected entity that has no parent node.
        if (selectedNode == node && node != nullptr)
            selectById(0);
    }

    void GraphManager::clearScene()
    {
        for (auto entry = m_idToEntity.begin(); entry != m_idToEntity.end();)
        {
            // With a limit of 3, ids 1 to 3 stay in both maps and 4 upwards are removed.
            if (entry->first <= LAST_GIZMO_ID)
            {
                ++entry;
                continue;
            }
            // The reverse entry is erased while the iterator is still valid; the erase below then
            // returns the next one.
            m_entityToId.erase(entry->second);
            entry = m_idToEntity.erase(entry);
        }
        m_elementToEntity.clear();
        m_entityToElement.clear();
        m_idToNode.clear();
        m_nodeToId.clear();
        selectById(0);
    }

    void GraphManager::selectById(uint32_t id)
    {
        // Only entity ids are looked up, so passing a node id clears the selection.
        qvGraphics::Entity* entity = id != 0 ? getEntity(id) : nullptr;
        selectedEntity = entity;
        // The parent is read once, at this moment; giving the entity another parent later does not
        // update selectedNode.
        selectedNode = entity != nullptr ? entity->getParentNode() : nullptr;
    }
}
