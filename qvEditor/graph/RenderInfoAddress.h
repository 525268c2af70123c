#pragma once

#include <qvEditor/graph/GraphElementUiData.h>

#include <cstdint>

namespace qvGraphics
{
    class Entity;
    class EntityRenderInfoSlot;
    class EntityRenderLodSlot;
}

namespace qvEditor
{
    // A render group and a LOD of one entity, by position: the panel sends the positions of its lists, which
    // may disagree with the entity when a reply is still on its way.
    namespace RenderInfoAddress
    {
        // Graphics thread. The entity of the id and its slot [group] (and its LOD [lod]), or null after a log
        // line naming what could not be done.
        qvGraphics::EntityRenderInfoSlot* resolveGroup(int32_t id, uint32_t group, const char* action);
        qvGraphics::EntityRenderLodSlot* resolveLod(int32_t id, uint32_t group, uint32_t lod, const char* action);

        // UI thread. The mirror of the element of the id, null when the element is gone or has no such
        // group or LOD.
        RenderGroupsUiData* mirrorGroups(int32_t id);
        RenderGroupUiData* mirrorGroup(int32_t id, uint32_t group);
        RenderLodUiData* mirrorLod(int32_t id, uint32_t group, uint32_t lod);
    }
}
