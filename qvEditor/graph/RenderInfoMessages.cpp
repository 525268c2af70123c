/*
 * Adds and erases render groups and LODs of an entity and sets single fields of a LOD. Each
 * answer() checks the positions against the engine, makes the change and returns a reply with the
 * same positions; onReply() repeats the change on the UI's mirror, so the two lists keep matching
 * only while both make the same edits in the same order. The five field switches share one
 * template, and a small struct for each supplies the engine call, the mirror field and the log
 * word.
 */
#include <qvEditor/graph/RenderInfoMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphMessageSupport.h>
#include <qvEditor/graph/RenderInfoAddress.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>

#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <cstdio>
#include <string>

namespace qvEditor
{
    namespace
    {
        // This overload and the float one below let the shared onReply() print either type of
        // value with the same call.
        qvMemory::String renderInfoValueText(const qvMemory::String& name) { return name; }

        qvMemory::String renderInfoValueText(float value)
        {
            // "%f" writes six decimals, so 0.5 becomes "0.500000". The largest float needs 39
            // digits before the point, which with sign, point, decimals and terminator makes 48
            // characters, so 64 are enough.
            char text[64];
            std::snprintf(text, sizeof text, "%f", double(value));
            return qvMemory::String(text);
        }
    }

    std::unique_ptr<AddRenderGroupMessage> AddRenderGroupMessage::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "add a render group");
        if (entity == nullptr)
            return nullptr;
        entity->getRenderInfo().addSlot(qvGraphics::EntityRenderInfoSlot());
        return std::make_unique<AddRenderGroupMessage>(m_id);
    }

    void AddRenderGroupMessage::onReply()
    {
        RenderGroupsUiData* groups = RenderInfoAddress::mirrorGroups(m_id);
        if (groups == nullptr)
            return;
        // The mirror's new group goes at the end, so the slot added in answer() has to be the last
        // one for positions to agree.
        groups->emplace_back();
        if (renderInfoPopupShows(m_id))
            refillRenderGroupLists(groups);
    }

    std::unique_ptr<EraseRenderGroupMessage> EraseRenderGroupMessage::answer()
    {
        constexpr const char* action = "erase the render group";
        // This call is here for its check and its log line. The removal itself needs the entity's
        // render info, so the entity is resolved once more below.
        if (RenderInfoAddress::resolveGroup(m_id, m_group, action) == nullptr)
            return nullptr;
        GraphMessageSupport::resolveEntity(m_id, action)->getRenderInfo().eraseSlot(m_group);
        return std::make_unique<EraseRenderGroupMessage>(m_id, m_group);
    }

    void EraseRenderGroupMessage::onReply()
    {
        RenderGroupsUiData* groups = RenderInfoAddress::mirrorGroups(m_id);
        // The mirror is checked separately, since it may not have the group the engine had;
        // erasing past the end of the list would be undefined.
        if (groups == nullptr || m_group >= groups->size())
            return;
        // Erasing position 1 of groups 0, 1 and 2 leaves the former group 2 at position 1.
        groups->erase(groups->begin() + m_group);
        if (renderInfoPopupShows(m_id))
            fillRenderGroupList(groups);
    }

    std::unique_ptr<AddRenderLodMessage> AddRenderLodMessage::answer()
    {
        qvGraphics::EntityRenderInfoSlot* slot = RenderInfoAddress::resolveGroup(m_id, m_group, "add a lod");
        if (slot == nullptr)
            return nullptr;
        slot->addLod(qvGraphics::EntityRenderLodSlot());
        return std::make_unique<AddRenderLodMessage>(m_group, m_id);
    }

    void AddRenderLodMessage::onReply()
    {
        RenderGroupUiData* group = RenderInfoAddress::mirrorGroup(m_id, m_group);
        if (group == nullptr)
            return;
        group->emplace_back();
        // The refill wants the whole list of groups rather than the one just changed, hence the
        // second lookup.
        if (renderInfoPopupShows(m_id))
            refillRenderGroupLists(RenderInfoAddress::mirrorGroups(m_id));
    }

    std::unique_ptr<EraseRenderLodMessage> EraseRenderLodMessage::answer()
    {
        constexpr const char* action = "erase the lod";
        // Covers the group as well as the LOD, so the resolveGroup() call that follows finds its
        // slot.
        if (RenderInfoAddress::resolveLod(m_id, m_group, m_lod, action) == nullptr)
            return nullptr;
        RenderInfoAddress::resolveGroup(m_id, m_group, action)->eraseLod(m_lod);
        return std::make_unique<EraseRenderLodMessage>(m_id, m_group, m_lod);
    }

    void EraseRenderLodMessage::onReply()
    {
        RenderGroupUiData* group = RenderInfoAddress::mirrorGroup(m_id, m_group);
        if (group == nullptr || m_lod >= group->size())
            return;
        group->erase(group->begin() + m_lod);
        if (renderInfoPopupShows(m_id))
            fillRenderLodList(group);
    }

    bool LodMeshSwitch::apply(qvGraphics::EntityRenderLodSlot& lod, const qvMemory::String& name)
    {
        // The name is only looked up, not created as it is when a file is loaded. The result goes
        // to the LOD even when it is null, and the switch still counts as done.
        lod.setMesh(qvGraphics::MeshManager::getInstance()->get(name));
        return true;
    }

    bool LodShaderSwitch::apply(qvGraphics::EntityRenderLodSlot& lod, const qvMemory::String& name)
    {
        lod.setShader(qvGraphics::ShaderManager::getInstance()->get(name));
        return true;
    }

    bool LodRtShaderSwitch::apply(qvGraphics::EntityRenderLodSlot& lod, const qvMemory::String& name)
    {
        lod.setRaytracingShader(qvGraphics::ShaderManager::getInstance()->get(name));
        return true;
    }

    bool LodMaterialSwitch::apply(qvGraphics::EntityRenderLodSlot& lod, const qvMemory::String& name)
    {
        qvCalverin::Material* material = qvCalverin::MaterialManager::getInstance()->get(name);
        qvGraphics::Shader* shader = material != nullptr ? material->getShader() : nullptr;
        // An unknown material and one without a shader are refused alike. Returning false
        // suppresses the reply, so the mirror keeps showing the former name.
        if (shader == nullptr)
        {
            postLogLine(qvMemory::String("Can't assign material because '") + name +
                        "' is not properly loaded. This is a problem in the material. Aborting.");
            return false;
        }
        lod.setShader(shader);
        return true;
    }

    bool LodQualitySwitch::apply(qvGraphics::EntityRenderLodSlot& lod, const float& metric)
    {
        // The number is passed on as given; no range is enforced here.
        lod.setQualityMetric(metric);
        return true;
    }

    template <class Kind>
    std::unique_ptr<SwitchRenderLodMessage<Kind>> SwitchRenderLodMessage<Kind>::answer()
    {
        qvGraphics::EntityRenderLodSlot* lod =
            RenderInfoAddress::resolveLod(m_id, m_group, m_lod, "update the render info's lod");
        // The order matters: apply() takes a reference, so it may run only once the LOD is known
        // to exist. Either failure has already written its own log line.
        if (lod == nullptr || !Kind::apply(*lod, m_value))
            return nullptr;
        return std::make_unique<SwitchRenderLodMessage>(m_value, m_id, m_group, m_lod);
    }

    template <class Kind>
    void SwitchRenderLodMessage<Kind>::onReply()
    {
        // FIELD is a pointer to a member, so this one line writes the name or the number that the
        // kind stands for. If the mirror has no such LOD the write is skipped, but the log line
        // below still appears.
        if (RenderLodUiData* lod = RenderInfoAddress::mirrorLod(m_id, m_group, m_lod))
            (*lod).*Kind::FIELD = m_value;
        // Setting mesh "box" on LOD 1 of group 0 logs "Updated render info's lod 0::1 with mesh
        // 'box'."
        GraphMessageSupport::logLine(qvMemory::String("Updated render info's lod ") + std::to_string(m_group).c_str() +
                                     "::" + std::to_string(m_lod).c_str() + " with " + Kind::WORD + " '" +
                                     renderInfoValueText(m_value) + "'.");
    }

    // The template's bodies are visible only in this file, and the header declares these instances
    // extern. A new kind needs a line in both places, or its users will not link.
    template class SwitchRenderLodMessage<LodMeshSwitch>;
    template class SwitchRenderLodMessage<LodShaderSwitch>;
    template class SwitchRenderLodMessage<LodRtShaderSwitch>;
    template class SwitchRenderLodMessage<LodMaterialSwitch>;
    template class SwitchRenderLodMessage<LodQualitySwitch>;
}
