/*
 * Owns a list of heap-allocated slots and keeps them linked to the entity that holds the list, if
 * there is one. Adding, erasing and importing slots go through addSlot and eraseSlot, which also
 * tell the strategy, while assignment to an entity's information is handed to the entity. The
 * underscore helpers change the list without telling the strategy, so their callers have to see to
 * that.
 */
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderStrategy.h>

namespace qvGraphics
{
    EntityRenderInfo::EntityRenderInfo(Mesh* mesh, Shader* shader)
    {
        m_slots.push_back(new EntityRenderInfoSlot(mesh, shader));
    }

    EntityRenderInfo::EntityRenderInfo(const EntityRenderInfo& other) : qvExport::Exportable(other)
    {
        m_slots.reserve(other.m_slots.size());
        for (const EntityRenderInfoSlot* slot : other.m_slots)
            m_slots.push_back(new EntityRenderInfoSlot(*slot));
    }

    EntityRenderInfo::EntityRenderInfo(EntityRenderInfo&& other) noexcept
    : qvExport::Exportable(other), m_slots(std::move(other.m_slots))
    {
        // The slots keep their addresses and change owner. Dropping their entity also unlinks
        // levels that were linked to a mesh.
        other.m_slots.clear();
        for (EntityRenderInfoSlot* slot : m_slots)
            slot->_setParentEntity(nullptr);
    }

    EntityRenderInfo& EntityRenderInfo::operator=(const EntityRenderInfo& other)
    {
        if (this == &other)
            return *this;
        if (m_parentEntity != nullptr)
            m_parentEntity->setRenderInfo(other);
        else
            _copyFrom(other);
        return *this;
    }

    EntityRenderInfo& EntityRenderInfo::operator=(EntityRenderInfo&& other)
    {
        if (this == &other)
            return *this;
        // The entity takes a copy here, so the source keeps its slots; in the free-standing case
        // below it ends up empty.
        if (m_parentEntity != nullptr)
            m_parentEntity->setRenderInfo(other);
        else
            _takeOver(std::move(other));
        return *this;
    }

    EntityRenderInfo::~EntityRenderInfo()
    {
        _clear();
    }

    // Slots the strategy still knows must be erased there first, as setRenderInfo does, because
    // their addresses end here.
    void EntityRenderInfo::_clear()
    {
        for (EntityRenderInfoSlot* slot : m_slots)
            delete slot;
        m_slots.clear();
    }

    // Reuses slots by index. With three slots and a source of one, slots 2 and 1 are deleted and
    // slot 0 is assigned in place; with one and a source of three, slots 1 and 2 are created.
    void EntityRenderInfo::_copyFrom(const EntityRenderInfo& other)
    {
        const size_t count = other.m_slots.size();
        while (m_slots.size() > count)
        {
            delete m_slots.back();
            m_slots.pop_back();
        }
        for (size_t i = 0; i < m_slots.size(); ++i)
            *m_slots[i] = *other.m_slots[i];
        for (size_t i = m_slots.size(); i < count; ++i)
            m_slots.push_back(new EntityRenderInfoSlot(*other.m_slots[i]));
        _setParentEntity(m_parentEntity);
    }

    void EntityRenderInfo::_takeOver(EntityRenderInfo&& other)
    {
        _clear();
        m_slots = std::move(other.m_slots);
        other.m_slots.clear();
        // The receiver keeps its own entity, and the slots taken over are linked to that one.
        _setParentEntity(m_parentEntity);
    }

    void EntityRenderInfo::_setParentEntity(Entity* entity)
    {
        m_parentEntity = entity;
        for (EntityRenderInfoSlot* slot : m_slots)
            slot->_setParentEntity(entity);
    }

    RenderStrategy* EntityRenderInfo::_strategy() const
    {
        return m_parentEntity != nullptr ? m_parentEntity->getRenderQueue()->getRenderStrategy() : nullptr;
    }

    EntityRenderInfoSlot* EntityRenderInfo::addSlot(const EntityRenderInfoSlot& slot)
    {
        EntityRenderInfoSlot* copy = new EntityRenderInfoSlot(slot);
        m_slots.push_back(copy);
        // Linked before the strategy is told, so that it receives a slot that already knows its
        // entity.
        copy->_setParentEntity(m_parentEntity);
        if (RenderStrategy* strategy = _strategy())
            strategy->updateAddRenderSlot(m_parentEntity, copy);
        return copy;
    }

    void EntityRenderInfo::eraseSlot(unsigned int index)
    {
        if (index >= m_slots.size())
            return;
        EntityRenderInfoSlot* slot = m_slots[index];
        // A strategy may hold the slot's address, as DefaultRenderStrategy does, so it has to let
        // go before the delete. Later slots then move down one index.
        if (RenderStrategy* strategy = _strategy())
            strategy->updateEraseRenderSlot(m_parentEntity, slot);
        delete slot;
        m_slots.erase(m_slots.begin() + index);
    }

    void EntityRenderInfo::shaderErased(Shader* shader)
    {
        for (EntityRenderInfoSlot* slot : m_slots)
            for (EntityRenderLodSlot* level : slot->getLods())
                level->shaderErased(shader);
    }

    void EntityRenderInfo::exportClassToTree(qvExport::Node* tree)
    {
        qvExport::Node* slots = tree->addMember("slots");
        slots->setAsArray();
        for (EntityRenderInfoSlot* slot : m_slots)
            slot->exportClassToTree(slots->addElement());
    }

    void EntityRenderInfo::importClassFromTree(qvExport::Node* tree)
    {
        // Import replaces the slots, and without a "slots" array the information stays empty.
        while (!m_slots.empty())
            eraseSlot(0);
        qvExport::Node* slots = declaration::arrayMember(tree, "slots");
        if (slots == nullptr)
            return;
        // The slot is added empty and filled afterwards, so its levels are imported with the
        // entity already known.
        for (unsigned int i = 0; i < slots->getArraySize(); ++i)
            addSlot(EntityRenderInfoSlot())->importClassFromTree(slots->getArrayElement(i));
    }
}
