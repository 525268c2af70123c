#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/scene/RadixSort.h>
#include <QuenvarGraphics/resources/Shader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qvGraphics
{
    namespace
    {
        // Slots, their level lists and their levels are separate heap objects: a large queue would wait on
        // memory at every slot. Each hop is therefore started some slots ahead of its use, the next hop once the
        // previous one has had the time to arrive.
        constexpr size_t FETCH_AHEAD = 8;
        constexpr size_t CACHE_LINE = 64;

        void fetchEarly(const void* address, size_t size)
        {
#if defined(__GNUC__)
            const char* bytes = static_cast<const char*>(address);
            for (size_t offset = 0; offset < size; offset += CACHE_LINE)
                __builtin_prefetch(bytes + offset);
            __builtin_prefetch(bytes + size - 1);
#else
            (void)address;
            (void)size;
#endif
        }

        void fetchSlotAhead(const std::vector<DefaultRenderStrategy::SlotEntry>& slots, size_t index)
        {
            if (index + 3 * FETCH_AHEAD < slots.size())
                fetchEarly(slots[index + 3 * FETCH_AHEAD].slot, sizeof(EntityRenderInfoSlot));
            if (index + 2 * FETCH_AHEAD < slots.size())
            {
                const std::vector<EntityRenderLodSlot*>& lods = slots[index + 2 * FETCH_AHEAD].slot->getLods();
                if (!lods.empty())
                    fetchEarly(lods.data(), lods.size() * sizeof(EntityRenderLodSlot*));
            }
            if (index + FETCH_AHEAD < slots.size())
            {
                // The coarsest level is tested first, and in a large scene it is mostly the one chosen.
                const std::vector<EntityRenderLodSlot*>& lods = slots[index + FETCH_AHEAD].slot->getLods();
                if (!lods.empty())
                    fetchEarly(lods.back(), sizeof(EntityRenderLodSlot));
            }
        }

        // Squared lengths are never negative, so their bit patterns order as their values do.
        uint32_t orderedBits(float distance)
        {
            uint32_t bits;
            std::memcpy(&bits, &distance, sizeof(bits));
            return bits;
        }

        // The level the distance to the camera chooses; level 0 when none qualifies.
        EntityRenderLodSlot* chooseLevel(const EntityRenderInfoSlot& slot, bool useLod, const qvMaths::Vector& eye,
                                         float tanHalfFov, float qualityFactor)
        {
            const std::vector<EntityRenderLodSlot*>& lods = slot.getLods();
            if (useLod)
            {
                for (size_t i = lods.size() - 1; i >= 1; --i)
                {
                    EntityRenderLodSlot* level = lods[i];
                    const BoundingBox& bounds = level->getBounds();
                    const float squared = qvMaths::Vector::distanceSquaredVec3(eye, bounds.getTransformedCenter());
                    // A camera inside the level's centre measures no size.
                    if (squared <= 1e-12f)
                        continue;
                    const float height = bounds.getAxisAlignedSides().y;
                    const float projected = height / (2.0f * std::sqrt(squared) * tanHalfFov);
                    if (level->getQualityMetric() > projected * qualityFactor)
                        return level;
                }
            }
            return lods[0];
        }
    }

    void DefaultRenderStrategy::updateAddRenderSlot(Entity* entity, const EntityRenderInfoSlot* slot)
    {
        m_positions[slot].push_back(m_slots.size());
        m_slots.push_back({slot, entity});
    }

    void DefaultRenderStrategy::updateEraseRenderSlot(Entity*, const EntityRenderInfoSlot* slot)
    {
        const auto found = m_positions.find(slot);
        if (found == m_positions.end())
            return;
        // The first entry of the slot: the smallest of its positions.
        std::vector<size_t>& positions = found->second;
        const auto first = std::min_element(positions.begin(), positions.end());
        const size_t index = *first;
        positions.erase(first);
        if (positions.empty())
            m_positions.erase(found);
        const size_t last = m_slots.size() - 1;
        if (index != last)
        {
            m_slots[index] = m_slots[last];
            std::vector<size_t>& moved = m_positions[m_slots[index].slot];
            *std::find(moved.begin(), moved.end(), last) = index;
        }
        m_slots.pop_back();
    }

    RenderCommandQueue DefaultRenderStrategy::bakeRenderCommandQueue(Shader* overrideShader, bool backToFront)
    {
        RenderCommandQueue result;
        if (overrideShader != nullptr && overrideShader->getProgram() == nullptr)
            return result;

        // Without a camera for a role, that role's work is left out: no levels of detail, no culling, no
        // distance order.
        CameraManager* cameras = CameraManager::getInstance();
        Camera* lodCam = cameras->getActiveLodCam();
        Camera* cullingCam = cameras->getActiveCullingCam();
        Camera* renderCam = cameras->getActiveRenderCam();
        const bool useLod = m_useLodSystem && lodCam != nullptr;
        const qvMaths::Vector lodEye =
            lodCam != nullptr ? lodCam->getAbsoluteTransform().getPositionComponent() : qvMaths::Vector();
        const float tanHalfFov = lodCam != nullptr ? std::tan(lodCam->getFov() * 0.5f) : 1.0f;
        const Frustum* frustum = m_frustumCull && cullingCam != nullptr ? &cullingCam->getFrustum() : nullptr;
        const bool order = m_orderQueue;
        const qvMaths::Vector renderEye = order && renderCam != nullptr
                                              ? renderCam->getAbsoluteTransform().getPositionComponent()
                                              : qvMaths::Vector();

        // Sorting moves the sixteen-byte keys only; the candidates stay where the walk put them.
        std::vector<Candidate>& candidates = m_bakeStorage.candidates;
        std::vector<RadixSortItem>& keys = m_bakeStorage.keys;
        candidates.clear();
        keys.clear();
        candidates.reserve(m_slots.size());
        keys.reserve(m_slots.size());
        for (size_t i = 0; i < m_slots.size(); ++i)
        {
            fetchSlotAhead(m_slots, i);
            const SlotEntry& entry = m_slots[i];
            if (entry.slot->getLods().empty())
                continue;
            EntityRenderLodSlot* level = chooseLevel(*entry.slot, useLod, lodEye, tanHalfFov, m_lodQualityFactor);
            Mesh* mesh = level->getMesh();
            if (mesh == nullptr)
                continue;
            Shader* shader = overrideShader;
            if (shader == nullptr)
            {
                shader = level->getActiveShader();
                // A level left without a shader draws with the built-in one fitting its mesh, or not at all.
                if (shader == nullptr)
                    shader = EntityRenderLodSlot::getLayoutDefaultShader(mesh);
                if (shader == nullptr)
                    continue;
            }
            const BoundingBox& bounds = level->getBounds();
            if (frustum != nullptr && !bounds.checkAgainst(*frustum))
                continue;
            // Program then mesh id in the high word (the mesh id alone with an override shader), the squared
            // distance in the low one; back to front, only the distance counts, farthest first.
            RadixSortItem key{0, 0, static_cast<uint32_t>(candidates.size())};
            if (order)
            {
                const uint32_t distance =
                    orderedBits((bounds.getTransformedCenter() - renderEye).getLengthSquaredVec4());
                if (backToFront)
                    key.low = ~distance;
                else
                {
                    const Program* program = shader->getProgram();
                    const uint64_t programKey = overrideShader == nullptr && program != nullptr ? program->getId() : 0u;
                    key.high = (programKey << 32) | mesh->getId();
                    key.low = distance;
                }
            }
            keys.push_back(key);
            candidates.push_back({entry.entity, mesh, shader});
        }

        if (order)
            radixSort(keys, m_bakeStorage.scratch);

        result.reserve(candidates.size() + candidates.size() / 4 + 2);
        if (overrideShader != nullptr)
            result.addCommand(RenderCommand::changeShader(overrideShader));
        Mesh* currentMesh = nullptr;
        Shader* currentShader = overrideShader;
        size_t pending = 0;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (i + FETCH_AHEAD < keys.size())
                fetchEarly(&candidates[keys[i + FETCH_AHEAD].value], sizeof(Candidate));
            const Candidate& candidate = candidates[keys[i].value];
            if (candidate.mesh != currentMesh)
            {
                if (pending > 0)
                    result.addCommand(RenderCommand::draw());
                pending = 0;
                result.addCommand(RenderCommand::changeMesh(candidate.mesh));
                currentMesh = candidate.mesh;
            }
            if (candidate.shader != currentShader)
            {
                if (pending > 0)
                    result.addCommand(RenderCommand::draw());
                pending = 0;
                result.addCommand(RenderCommand::changeShader(candidate.shader));
                currentShader = candidate.shader;
            }
            result.addCommand(RenderCommand::prepareInstance(candidate.entity));
            ++pending;
        }
        if (currentMesh != nullptr && currentShader != nullptr)
            result.addCommand(RenderCommand::draw());
        return result;
    }
}
