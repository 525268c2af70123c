#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

#include <vector>

namespace qvGraphics
{
    class Entity;
    class RenderStrategy;

    // What an entity draws: its render slots in order. The information held by an entity is linked to it;
    // copies and free-standing information are linked to nothing.
    class QV_GRAPHICS_API EntityRenderInfo : public qvExport::Exportable
    {
    public:
        EntityRenderInfo() = default;
        EntityRenderInfo(Mesh* mesh, Shader* shader);
        EntityRenderInfo(const EntityRenderInfo& other);
        EntityRenderInfo(EntityRenderInfo&& other) noexcept;
        // On an entity's information both assignments go through Entity::setRenderInfo, so that the
        // entity's strategy drops the old slots and learns the new ones.
        EntityRenderInfo& operator=(const EntityRenderInfo& other);
        EntityRenderInfo& operator=(EntityRenderInfo&& other);
        ~EntityRenderInfo() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        const std::vector<EntityRenderInfoSlot*>& getSlots() const { return m_slots; }
        EntityRenderInfoSlot* getSlot(unsigned int index) const
        {
            return index < m_slots.size() ? m_slots[index] : nullptr;
        }
        Entity* getParentEntity() const { return m_parentEntity; }

        // Both tell the strategy of the entity's queue, when there is an entity.
        EntityRenderInfoSlot* addSlot(const EntityRenderInfoSlot& slot);
        void eraseSlot(unsigned int index);

        // A shader being destroyed: no level keeps it.
        void shaderErased(Shader* shader);

    private:
        friend class Entity;

        void _setParentEntity(Entity* entity);
        void _clear();
        void _copyFrom(const EntityRenderInfo& other);
        void _takeOver(EntityRenderInfo&& other);
        RenderStrategy* _strategy() const;

        std::vector<EntityRenderInfoSlot*> m_slots;
        Entity* m_parentEntity = nullptr;
    };
}
