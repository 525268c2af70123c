/*
 * Turns registered render slots into a queue of render commands. Registration keeps two structures
 * in step: m_slots, a dense array that the bake walks, and m_positions, which maps a slot to its
 * indices in that array so that removal needs no scan of it. A bake reads the active cameras,
 * reduces the entries to candidates with a mesh and a shader, drops what is culled or cannot be
 * drawn, and sorts the rest if ordering is on. It then emits a state change only where the mesh or
 * shader differs from the candidate before.
 */
#include <QuenvarGraphics/DefaultRenderStrategy.h>

#include <QuenvarGraphics/Camera.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/EntityRenderLodSlot.h>
#include <QuenvarGraphics/Mesh.h>
#include <QuenvarGraphics/Program.h>
#include <QuenvarGraphics/Shader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvGraphics
{
    namespace
    {
        // One drawable entry of a bake; mesh and shader are non-null by the time it is built.
        struct Candidate
        {
            Entity* entity;
            Mesh* mesh;
            Shader* shader;
            // Sort keys computed once, so that comparisons touch no pointer: program then mesh id in one
            // word (mesh id alone with an override shader), then the squared distance.
            uint64_t stateKey;
            // Stays 0 when the queue is not ordered, since no sort reads it then.
            float distance;
        };

        // The level the distance to the camera chooses; level 0 when none qualifies.
        EntityRenderLodSlot* chooseLevel(const EntityRenderInfoSlot& slot, bool useLod, const qvMaths::Vector& eye,
                                         float tanHalfFov, float qualityFactor)
        {
            // The list must not be empty: size() - 1 would wrap around and lods[0] would not
            // exist. The bake skips such slots before calling.
            const std::vector<EntityRenderLodSlot*>& lods = slot.getLods();
            if (useLod)
            {
                // Runs from the last level down to 1 and takes the first that qualifies, so a
                // later level wins over an earlier one.
                for (size_t i = lods.size() - 1; i >= 1; --i)
                {
                    EntityRenderLodSlot* level = lods[i];
                    const BoundingBox& bounds = level->getBounds();
                    const float squared = qvMaths::Vector::distanceSquaredVec3(eye, bounds.getTransformedCenter());
                    // A camera inside the level's centre measures no size.
                    if (squared <= 1e-12f)
                        continue;
                    const float height = bounds.getAxisAlignedSides().y;
                    // The share of the view height that the level's box fills. A box 2 high at
                    // distance 10 with tanHalfFov 1 gives 2 / 20 = 0.1; with a quality factor of
                    // 1, a level of metric 0.2 is taken and one of 0.05 is passed over.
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
        // The size before the push is the index the new entry gets. A slot added twice holds two
        // positions.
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
        // The last entry fills the gap, so removal moves one entry at most but changes the array's
        // order. With slots A, B, A, erasing A takes index 0, moves the entry at 2 there and
        // rewrites A's remaining position from 2 to 0.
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
        // An override without a program can draw nothing, so the queue comes back empty.
        if (overrideShader != nullptr && overrideShader->getProgram() == nullptr)
            return result;

        // Without a camera for a role, that role's work is left out: no levels of detail, no culling, no
        // distance order.
        CameraManager* cameras = CameraManager::getInstance();
        Camera* lodCam = cameras->getActiveLodCam();
        Camera* cullingCam = cameras->getActiveCullingCam();
        Camera* renderCam = cameras->getActiveRenderCam();
        const bool useLod = m_useLodSystem && lodCam != nullptr;
        const qvMaths::Vector lodEye = lodCam != nullptr ? lodCam->getAbsoluteTransform().getPositionComponent()
                                                         : qvMaths::Vector();
        // The 1.0 is only a placeholder: without a camera useLod is false and the value goes
        // unread.
        const float tanHalfFov = lodCam != nullptr ? std::tan(lodCam->getFov() * 0.5f) : 1.0f;
        const Frustum* frustum = m_frustumCull && cullingCam != nullptr ? &cullingCam->getFrustum() : nullptr;
        const bool order = m_orderQueue;
        const qvMaths::Vector renderEye = order && renderCam != nullptr
                                              ? renderCam->getAbsoluteTransform().getPositionComponent()
                                              : qvMaths::Vector();

        std::vector<Candidate> candidates;
        candidates.reserve(m_slots.size());
        for (const SlotEntry& entry : m_slots)
        {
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
            // Culling and distance use the bounds of the chosen level, so the level has to be
            // picked first.
            const BoundingBox& bounds = level->getBounds();
            if (frustum != nullptr && !bounds.checkAgainst(*frustum))
                continue;
            float distance = 0.0f;
            if (order)
                distance = (bounds.getTransformedCenter() - renderEye).getLengthSquaredVec4();
            const Program* program = shader->getProgram();
            // Held in 64 bits so that the shift below keeps the id: program 3 and mesh 7 give 3 *
            // 2^32 + 7, which sorts by program before mesh.
            const uint64_t programKey = overrideShader == nullptr && program != nullptr ? program->getId() : 0u;
            candidates.push_back({entry.entity, mesh, shader, (programKey << 32) | mesh->getId(), distance});
        }

        if (order)
        {
            // Back to front goes by distance alone, at the price of more state changes. Otherwise
            // equal states are grouped and distance, nearest first, only breaks ties.
            if (backToFront)
                std::sort(candidates.begin(), candidates.end(),
                          [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
            else
                std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
                    return a.stateKey != b.stateKey ? a.stateKey < b.stateKey : a.distance < b.distance;
                });
        }

        result.reserve(candidates.size() + candidates.size() / 4 + 2);
        if (overrideShader != nullptr)
            result.addCommand(RenderCommand::changeShader(overrideShader));
        Mesh* currentMesh = nullptr;
        Shader* currentShader = overrideShader;
        size_t pending = 0;
        // A draw closes the instances prepared since the last state change, so it must come before
        // the next change. Two candidates with mesh M1 and one with M2, all under shader S, give:
        // mesh M1, shader S, prepare, prepare, draw, mesh M2, prepare, draw.
        for (const Candidate& candidate : candidates)
        {
            if (candidate.mesh != currentMesh)
            {
                if (pending > 0)
                    result.addCommand(RenderCommand::draw());
                // Reset here so that a shader change for the same candidate does not emit a second
                // draw.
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
        // Closes the last batch. Without candidates currentMesh is still null and no draw is
        // added, even with an override shader set.
        if (currentMesh != nullptr && currentShader != nullptr)
            result.addCommand(RenderCommand::draw());
        return result;
    }
}
