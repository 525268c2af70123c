#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

#include <vector>

namespace qvGraphics
{
    // One separately drawn part of an entity: its levels of detail, level 0 the most detailed.
    class QV_GRAPHICS_API EntityRenderInfoSlot : public qvExport::Exportable
    {
    public:
        EntityRenderInfoSlot() = default;
        EntityRenderInfoSlot(Mesh* mesh, Shader* shader);
        // Copies and moved-in levels belong to no entity until the slot is taken in by one.
        EntityRenderInfoSlot(const EntityRenderInfoSlot& other);
        EntityRenderInfoSlot(EntityRenderInfoSlot&& other) noexcept;
        // Levels present on both sides keep their identity; the slot's own entity stays.
        EntityRenderInfoSlot& operator=(const EntityRenderInfoSlot& other);
        EntityRenderInfoSlot& operator=(EntityRenderInfoSlot&& other) noexcept;
        ~EntityRenderInfoSlot() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        const std::vector<EntityRenderLodSlot*>& getLods() const { return m_lods; }
        EntityRenderLodSlot* getLod(unsigned int index) const
        {
            return index < m_lods.size() ? m_lods[index] : nullptr;
        }
        Entity* getParentEntity() const { return m_parentEntity; }

        // Neither the queue nor the strategy is told of level changes.
        EntityRenderLodSlot* addLod(const EntityRenderLodSlot& lod);
        void eraseLod(unsigned int index);

    private:
        friend class EntityRenderInfo;

        void _setParentEntity(Entity* entity);
        void _clear();
        void _adopt(EntityRenderLodSlot* level);

        std::vector<EntityRenderLodSlot*> m_lods;
        Entity* m_parentEntity = nullptr;
    };
}
