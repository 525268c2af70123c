#pragma once

#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <map>

namespace qvGraphics
{
    class Entity;
    class Node;
}

namespace qvEditor
{
    struct GraphElementUiData;

    // The graphics thread's registry of what the editor made in the scene: a small id per entity (the id
    // picking draws), the id of each node element with its node, the UI element of each entity, and the
    // selection. It owns nothing. Entity ids count from 1 (1 to 3 are the gizmo's handles), node ids from
    // 0xFFFF0000 + 1; 0 names nothing. Ids are never reused.
    class GraphManager : public qvCommon::SingletonClass<GraphManager>
    {
        friend class qvCommon::SingletonClass<GraphManager>;

    public:
        static constexpr uint32_t NODE_ID_BASE = 0xFFFF0000u;
        // The transform gizmo's three handles hold the first entity ids.
        static constexpr uint32_t LAST_GIZMO_ID = 3;

        static bool isNodeId(uint32_t id) { return id > NODE_ID_BASE; }

        uint32_t takeEntityId() { return uint32_t(++m_entityCounter); }
        uint32_t takeNodeId() { return NODE_ID_BASE + uint32_t(++m_nodeCounter); }

        // An entry under the same key is overwritten.
        void registerEntity(uint32_t id, qvGraphics::Entity* entity);
        void registerElement(GraphElementUiData* element, qvGraphics::Entity* entity);
        // Where node ids are given out: the UI names nodes by these ids only.
        void registerNode(uint32_t id, qvGraphics::Node* node);

        // 0 when not registered.
        uint32_t getEntityId(qvGraphics::Entity* entity) const;
        uint32_t getNodeId(qvGraphics::Node* node) const;
        // Null when the id names nothing (never given, or erased since).
        qvGraphics::Entity* getEntity(uint32_t id) const;
        qvGraphics::Node* getNode(uint32_t id) const;
        GraphElementUiData* getElement(qvGraphics::Entity* entity) const;

        // Removes the entity's element pair and its id; an unregistered entity changes nothing. The selection
        // is cleared when it was that entity.
        void eraseEntity(qvGraphics::Entity* entity);
        void eraseNode(qvGraphics::Node* node);

        // A new project: every entry of the scene goes with the selection, so no id or selection reaches a
        // destroyed object; the gizmo's handles stay registered and the counters keep counting.
        void clearScene();

        // A registered id selects its entity and that entity's parent node; any other id clears both.
        void selectById(uint32_t id);

        qvGraphics::Entity* selectedEntity = nullptr;
        qvGraphics::Node* selectedNode = nullptr;

    private:
        GraphManager() = default;

        std::map<uint32_t, qvGraphics::Entity*> m_idToEntity;
        std::map<qvGraphics::Entity*, uint32_t> m_entityToId;
        std::map<GraphElementUiData*, qvGraphics::Entity*> m_elementToEntity;
        std::map<qvGraphics::Entity*, GraphElementUiData*> m_entityToElement;
        std::map<uint32_t, qvGraphics::Node*> m_idToNode;
        std::map<qvGraphics::Node*, uint32_t> m_nodeToId;
        int32_t m_entityCounter = 0;
        int32_t m_nodeCounter = 0;
    };
}
