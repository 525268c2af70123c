#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvGraphics
{
    class EntityRenderLodSlot;
}

namespace qvEditor
{
    // The full-mode edits of an entity's render info: render groups are its slots, each a list of LODs. A
    // request names the entity by its element's id (an entity moved to another render queue keeps it) and
    // the group and LOD by their positions. An index that names no group or LOD on the graphics thread is
    // refused with a log line and no reply, so the element's mirror stays as it was. The reply carries the
    // request's fields and brings the mirror of the element of that id into step.

    class AddRenderGroupMessage : public RequestReplyMessage<AddRenderGroupMessage>
    {
    public:
        explicit AddRenderGroupMessage(int32_t id) : m_id(id) {}

        std::unique_ptr<AddRenderGroupMessage> answer();
        void onReply();

    private:
        int32_t m_id;
    };

    // Later groups move down by one, on both sides.
    class EraseRenderGroupMessage : public RequestReplyMessage<EraseRenderGroupMessage>
    {
    public:
        EraseRenderGroupMessage(int32_t id, uint32_t group) : m_id(id), m_group(group) {}

        std::unique_ptr<EraseRenderGroupMessage> answer();
        void onReply();

    private:
        int32_t m_id;
        uint32_t m_group;
    };

    // The mirror shows the new LOD with quality 1.0, whatever the engine gives it.
    class AddRenderLodMessage : public RequestReplyMessage<AddRenderLodMessage>
    {
    public:
        AddRenderLodMessage(uint32_t group, int32_t id) : m_group(group), m_id(id) {}

        std::unique_ptr<AddRenderLodMessage> answer();
        void onReply();

    private:
        uint32_t m_group;
        int32_t m_id;
    };

    class EraseRenderLodMessage : public RequestReplyMessage<EraseRenderLodMessage>
    {
    public:
        EraseRenderLodMessage(int32_t id, uint32_t group, uint32_t lod) : m_id(id), m_group(group), m_lod(lod) {}

        std::unique_ptr<EraseRenderLodMessage> answer();
        void onReply();

    private:
        int32_t m_id;
        uint32_t m_group;
        uint32_t m_lod;
    };

    // What one of the five LOD switches changes. A kind gives:
    //   using Value = ...;   what the request carries
    //   static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& value);   false after its log line
    //   static constexpr Value RenderLodUiData::* FIELD;   what the mirror shows
    //   static constexpr const char* WORD;   the reply's log word
    // Mesh, shader and raytracing shader take whatever the name names, null included: the full mode leaves
    // the choice of a usable resource to the user.
    struct LodMeshSwitch
    {
        using Value = qvMemory::String;
        static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& name);
        static constexpr Value RenderLodUiData::*FIELD = &RenderLodUiData::meshName;
        static constexpr const char* WORD = "mesh";
    };

    struct LodShaderSwitch
    {
        using Value = qvMemory::String;
        static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& name);
        static constexpr Value RenderLodUiData::*FIELD = &RenderLodUiData::shaderName;
        static constexpr const char* WORD = "shader";
    };

    struct LodRtShaderSwitch
    {
        using Value = qvMemory::String;
        static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& name);
        static constexpr Value RenderLodUiData::*FIELD = &RenderLodUiData::raytracingShaderName;
        static constexpr const char* WORD = "raytracing shader";
    };

    // The material's shader goes to the LOD; the mirror shows the material's name where the shader's is.
    struct LodMaterialSwitch
    {
        using Value = qvMemory::String;
        static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& name);
        static constexpr Value RenderLodUiData::*FIELD = &RenderLodUiData::shaderName;
        static constexpr const char* WORD = "material";
    };

    struct LodQualitySwitch
    {
        using Value = float;
        static bool apply(qvGraphics::EntityRenderLodSlot& lod, const Value& metric);
        static constexpr Value RenderLodUiData::*FIELD = &RenderLodUiData::qualityMetric;
        static constexpr const char* WORD = "quality metric";
    };

    // Sets one field of LOD [lod] of render group [group]; the reply logs "Updated render info's lod g::l
    // with <word> '<value>'.".
    template <class Kind>
    class SwitchRenderLodMessage : public RequestReplyMessage<SwitchRenderLodMessage<Kind>>
    {
    public:
        using Value = typename Kind::Value;

        SwitchRenderLodMessage(const Value& value, int32_t id, uint32_t group, uint32_t lod)
        : m_value(value)
        , m_id(id)
        , m_group(group)
        , m_lod(lod)
        {
        }

        std::unique_ptr<SwitchRenderLodMessage> answer();
        void onReply();

    private:
        Value m_value;
        int32_t m_id;
        uint32_t m_group;
        uint32_t m_lod;
    };

    using SwitchRenderLodMeshMessage = SwitchRenderLodMessage<LodMeshSwitch>;
    using SwitchRenderLodShaderMessage = SwitchRenderLodMessage<LodShaderSwitch>;
    using SwitchRenderLodRtShaderMessage = SwitchRenderLodMessage<LodRtShaderSwitch>;
    using SwitchRenderLodMaterialMessage = SwitchRenderLodMessage<LodMaterialSwitch>;
    using SwitchRenderLodQualityMessage = SwitchRenderLodMessage<LodQualitySwitch>;

    extern template class SwitchRenderLodMessage<LodMeshSwitch>;
    extern template class SwitchRenderLodMessage<LodShaderSwitch>;
    extern template class SwitchRenderLodMessage<LodRtShaderSwitch>;
    extern template class SwitchRenderLodMessage<LodMaterialSwitch>;
    extern template class SwitchRenderLodMessage<LodQualitySwitch>;
}
