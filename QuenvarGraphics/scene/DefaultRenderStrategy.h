#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/scene/RadixSort.h>
#include <QuenvarGraphics/scene/RenderStrategy.h>

#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    // Chooses one level of detail per slot by its distance to the level-of-detail camera, culls against the
    // culling camera's frustum, sorts by program, mesh and distance to the render camera, and emits state
    // changes, instances and draws.
    class QV_GRAPHICS_API DefaultRenderStrategy : public RenderStrategy
    {
    public:
        struct SlotEntry
        {
            const EntityRenderInfoSlot* slot;
            Entity* entity;
        };

        DefaultRenderStrategy() = default;
        DefaultRenderStrategy(const DefaultRenderStrategy&) = default;
        DefaultRenderStrategy& operator=(const DefaultRenderStrategy&) = default;

        RenderCommandQueue bakeRenderCommandQueue(Shader* overrideShader, bool backToFront) override;
        // Duplicates are kept: a slot added twice bakes twice.
        void updateAddRenderSlot(Entity* entity, const EntityRenderInfoSlot* slot) override;
        // The last entry takes the place of the erased one.
        void updateEraseRenderSlot(Entity* entity, const EntityRenderInfoSlot* slot) override;

        const std::vector<SlotEntry>& getSlots() const { return m_slots; }
        float getLodQualityFactor() const { return m_lodQualityFactor; }
        void setLodQualityFactor(float factor) { m_lodQualityFactor = factor; }
        bool getFrustumCull() const { return m_frustumCull; }
        void setFrustumCull(bool cull) { m_frustumCull = cull; }
        bool getOrderQueue() const { return m_orderQueue; }
        void setOrderQueue(bool order) { m_orderQueue = order; }
        bool getUseLodSystem() const { return m_useLodSystem; }
        void setUseLodSystem(bool use) { m_useLodSystem = use; }

    private:
        // What a bake keeps of a slot that is drawn; its sort key is a radix item whose value is its index.
        struct Candidate
        {
            Entity* entity;
            Mesh* mesh;
            Shader* shader;
        };

        // Working storage of a bake, kept so that baking a large queue every frame does not map and clear fresh
        // memory each time. It carries nothing from one bake to the next and is not copied with the strategy.
        struct BakeStorage
        {
            BakeStorage() = default;
            BakeStorage(const BakeStorage&) {}
            BakeStorage& operator=(const BakeStorage&) { return *this; }

            std::vector<Candidate> candidates;
            std::vector<RadixSortItem> keys;
            std::vector<RadixSortItem> scratch;
        };

        std::vector<SlotEntry> m_slots;
        // Where each slot stands in the list, so that erasing is constant-time also for large queues.
        std::unordered_map<const EntityRenderInfoSlot*, std::vector<size_t>> m_positions;
        float m_lodQualityFactor = 1.0f;
        bool m_frustumCull = true;
        bool m_orderQueue = true;
        bool m_useLodSystem = true;
        BakeStorage m_bakeStorage;
    };
}
