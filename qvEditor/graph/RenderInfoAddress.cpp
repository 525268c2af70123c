/*
 * Turns an element id plus group and LOD positions into a pointer, either to the engine's render
 * info or to the UI's mirror of it. The engine lookups log why they failed; the mirror lookups
 * just return null, so callers on the UI side skip their update quietly.
 */
#include <qvEditor/graph/RenderInfoAddress.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphMessageSupport.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <string>

namespace qvEditor::RenderInfoAddress
{
    namespace
    {
        void logMissingPart(const char* action, const std::string& part)
        {
            postLogLine(qvMemory::String("Can't ") + action + " because " + part.c_str() + " does not exist. Ignored.");
        }
    }

    qvGraphics::EntityRenderInfoSlot* resolveGroup(int32_t id, uint32_t group, const char* action)
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(id, action);
        if (entity == nullptr)
            return nullptr;
        qvGraphics::EntityRenderInfoSlot* slot = entity->getRenderInfo().getSlot(group);
        if (slot == nullptr)
            logMissingPart(action, "render group " + std::to_string(group));
        return slot;
    }

    qvGraphics::EntityRenderLodSlot* resolveLod(int32_t id, uint32_t group, uint32_t lod, const char* action)
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(id, action);
        if (entity == nullptr)
            return nullptr;
        qvGraphics::EntityRenderInfoSlot* slot = entity->getRenderInfo().getSlot(group);
        qvGraphics::EntityRenderLodSlot* found = slot != nullptr ? slot->getLod(lod) : nullptr;
        // A missing group and a missing LOD end in the same line. For group 2 and LOD 1 with the
        // action "erase the lod" it reads "Can't erase the lod because lod 2::1 does not exist.
        // Ignored."
        if (found == nullptr)
            logMissingPart(action, "lod " + std::to_string(group) + "::" + std::to_string(lod));
        return found;
    }

    RenderGroupsUiData* mirrorGroups(int32_t id)
    {
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstanceIfExisting();
        GraphElementUiData* element = tracker != nullptr ? tracker->find(id) : nullptr;
        // Also null for an element without full-mode groups, as after a switch to the simple
        // description.
        return element != nullptr ? element->renderGroups.get() : nullptr;
    }

    RenderGroupUiData* mirrorGroup(int32_t id, uint32_t group)
    {
        RenderGroupsUiData* groups = mirrorGroups(id);
        // With two groups, positions 0 and 1 give a pointer and 2 gives null. The pointer leads
        // into the list itself, so don't keep it across an insertion or removal of groups.
        return groups != nullptr && group < groups->size() ? &(*groups)[group] : nullptr;
    }

    RenderLodUiData* mirrorLod(int32_t id, uint32_t group, uint32_t lod)
    {
        RenderGroupUiData* lods = mirrorGroup(id, group);
        return lods != nullptr && lod < lods->size() ? &(*lods)[lod] : nullptr;
    }
}
