/*
 * Owns the levels of detail of one slot and keeps their back pointers to slot and entity right. A
 * level that has an entity and a mesh is registered with the mesh link tracker under its own
 * address, so copying, moving and replacing levels must pair each link with one unlink. Levels are
 * therefore detached first and receive an entity later through _setParentEntity.
 */
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>

namespace qvGraphics
{
    EntityRenderInfoSlot::EntityRenderInfoSlot(Mesh* mesh, Shader* shader)
    {
        m_lods.push_back(new EntityRenderLodSlot(mesh, shader));
        m_lods.back()->_setParentSlot(this);
    }

    EntityRenderInfoSlot::EntityRenderInfoSlot(const EntityRenderInfoSlot& other) : qvExport::Exportable(other)
    {
        m_lods.reserve(other.m_lods.size());
        for (const EntityRenderLodSlot* level : other.m_lods)
            _adopt(new EntityRenderLodSlot(*level));
    }

    EntityRenderInfoSlot::EntityRenderInfoSlot(EntityRenderInfoSlot&& other) noexcept
    : qvExport::Exportable(other), m_lods(std::move(other.m_lods))
    {
        other.m_lods.clear();
        for (EntityRenderLodSlot* level : m_lods)
        {
            // Must come before the entity is cleared, because _unlink does nothing for a level
            // without one.
            level->_unlink();
            level->m_parentEntity = nullptr;
            level->_setParentSlot(this);
        }
    }

    EntityRenderInfoSlot& EntityRenderInfoSlot::operator=(const EntityRenderInfoSlot& other)
    {
        if (this == &other)
            return *this;
        const size_t count = other.m_lods.size();
        // With four levels and a source of two, levels 3 and 2 go, and their destructors unlink
        // them. Levels 0 and 1 are assigned in place.
        while (m_lods.size() > count)
        {
            delete m_lods.back();
            m_lods.pop_back();
        }
        for (size_t i = 0; i < m_lods.size(); ++i)
        {
            EntityRenderLodSlot* level = m_lods[i];
            // Unlinks from the old mesh while m_mesh still names it. The assignment then copies
            // the source's entity and slot pointers as well, which the two lines after it correct.
            level->_unlink();
            *level = *other.m_lods[i];
            level->m_parentEntity = nullptr;
            level->_setParentSlot(this);
        }
        for (size_t i = m_lods.size(); i < count; ++i)
            _adopt(new EntityRenderLodSlot(*other.m_lods[i]));
        return *this;
    }

    EntityRenderInfoSlot& EntityRenderInfoSlot::operator=(EntityRenderInfoSlot&& other) noexcept
    {
        if (this == &other)
            return *this;
        _clear();
        m_lods = std::move(other.m_lods);
        other.m_lods.clear();
        for (EntityRenderLodSlot* level : m_lods)
        {
            level->_unlink();
            level->m_parentEntity = nullptr;
            level->_setParentSlot(this);
        }
        return *this;
    }

    EntityRenderInfoSlot::~EntityRenderInfoSlot()
    {
        _clear();
    }

    void EntityRenderInfoSlot::_clear()
    {
        for (EntityRenderLodSlot* level : m_lods)
            delete level;
        m_lods.clear();
    }

    // Takes ownership of a newly made level. Its entity pointer may have been copied from a linked
    // level, but this address was never linked, so the pointer is cleared without unlinking.
    void EntityRenderInfoSlot::_adopt(EntityRenderLodSlot* level)
    {
        level->m_parentEntity = nullptr;
        level->_setParentSlot(this);
        m_lods.push_back(level);
    }

    void EntityRenderInfoSlot::_setParentEntity(Entity* entity)
    {
        m_parentEntity = entity;
        for (EntityRenderLodSlot* level : m_lods)
        {
            // Linking does not remove an earlier link, so a level that has one gives it up first.
            // A null entity thus leaves the levels unlinked.
            if (level->m_parentEntity != nullptr)
                level->_unlink();
            level->_setParentEntity(entity);
        }
    }

    EntityRenderLodSlot* EntityRenderInfoSlot::addLod(const EntityRenderLodSlot& lod)
    {
        EntityRenderLodSlot* level = new EntityRenderLodSlot(lod);
        _adopt(level);
        // With an entity, this links the mesh and computes the bounds; with null it does neither.
        level->_setParentEntity(m_parentEntity);
        return level;
    }

    void EntityRenderInfoSlot::eraseLod(unsigned int index)
    {
        if (index >= m_lods.size())
            return;
        delete m_lods[index];
        // Later levels move down, so erasing level 0 of three makes the old level 1 the most
        // detailed.
        m_lods.erase(m_lods.begin() + index);
    }

    void EntityRenderInfoSlot::exportClassToTree(qvExport::Node* tree)
    {
        qvExport::Node* lods = tree->addMember("lods");
        lods->setAsArray();
        for (EntityRenderLodSlot* level : m_lods)
            level->exportClassToTree(lods->addElement());
    }

    void EntityRenderInfoSlot::importClassFromTree(qvExport::Node* tree)
    {
        while (!m_lods.empty())
            eraseLod(0);
        qvExport::Node* lods = declaration::arrayMember(tree, "lods");
        if (lods == nullptr)
            return;
        // Added empty first, so that the setters used by the level's import already see the
        // entity.
        for (unsigned int i = 0; i < lods->getArraySize(); ++i)
            addLod(EntityRenderLodSlot())->importClassFromTree(lods->getArrayElement(i));
    }
}
