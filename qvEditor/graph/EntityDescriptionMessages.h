#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvGraphics
{
    class EntityRenderLodSlot;
    class Mesh;
    class Shader;
}

namespace qvEditor
{
    // What one of the four simple-description requests changes on an entity's slot 0, LOD 0. A kind gives:
    //   using Resolved = ...;   the engine object the name stands for
    //   static Resolved* resolve(const qvMemory::StringView& name);   null, after posting its log line, when unusable
    //   static void apply(qvGraphics::EntityRenderLodSlot& lod, Resolved* object);
    //   static constexpr qvMemory::String SimpleRenderUiData::* FIELD;   the name the element shows
    //   static constexpr const char* ASSIGNED;   the reply's log label
    struct MeshDescriptionKind
    {
        using Resolved = qvGraphics::Mesh;
        static Resolved* resolve(const qvMemory::StringView& name);
        static void apply(qvGraphics::EntityRenderLodSlot& lod, Resolved* mesh);
        static constexpr qvMemory::String SimpleRenderUiData::*FIELD = &SimpleRenderUiData::meshName;
        static constexpr const char* ASSIGNED = "Assigned mesh : ";
    };

    // The two kinds that name slot 0, LOD 0's shader.
    struct SceneShaderDescriptionKind
    {
        using Resolved = qvGraphics::Shader;
        static void apply(qvGraphics::EntityRenderLodSlot& lod, Resolved* shader);
        static constexpr qvMemory::String SimpleRenderUiData::*FIELD = &SimpleRenderUiData::shaderName;
    };

    // The element shows the material's name where the shader's would be.
    struct MaterialDescriptionKind : SceneShaderDescriptionKind
    {
        static Resolved* resolve(const qvMemory::StringView& name);
        static constexpr const char* ASSIGNED = "Assigned material : ";
    };

    struct ShaderPipelineDescriptionKind : SceneShaderDescriptionKind
    {
        static Resolved* resolve(const qvMemory::StringView& name);
        static constexpr const char* ASSIGNED = "Assigned shader : ";
    };

    struct ShaderRaytracingDescriptionKind
    {
        using Resolved = qvGraphics::Shader;
        static Resolved* resolve(const qvMemory::StringView& name);
        static void apply(qvGraphics::EntityRenderLodSlot& lod, Resolved* shader);
        static constexpr qvMemory::String SimpleRenderUiData::*FIELD = &SimpleRenderUiData::raytracingShaderName;
        static constexpr const char* ASSIGNED = "Assigned shader : ";
    };

    // Names the object of a kind for an entity's slot 0, LOD 0; "-" clears it. The request names the entity
    // by its id; the reply finds the element by the same id. A failure posts its log line and no reply, so
    // both the entity and the element stay as they were.
    template <class Kind>
    class SetEntityDescriptionMessage : public RequestReplyMessage<SetEntityDescriptionMessage<Kind>>
    {
    public:
        static constexpr const char* NONE = "-";

        SetEntityDescriptionMessage(const qvMemory::StringView& name, int32_t id) : m_name(name), m_id(id) {}

        std::unique_ptr<SetEntityDescriptionMessage> answer();
        void onReply();

        qvMemory::StringView getName() const { return m_name; }
        int32_t getId() const { return m_id; }

    private:
        qvMemory::String m_name;
        int32_t m_id;
    };

    using SetEntityMeshMessage = SetEntityDescriptionMessage<MeshDescriptionKind>;
    using SetEntityMaterialMessage = SetEntityDescriptionMessage<MaterialDescriptionKind>;
    using SetEntityShaderPipelineMessage = SetEntityDescriptionMessage<ShaderPipelineDescriptionKind>;
    using SetEntityShaderRaytracingMessage = SetEntityDescriptionMessage<ShaderRaytracingDescriptionKind>;

    extern template class SetEntityDescriptionMessage<MeshDescriptionKind>;
    extern template class SetEntityDescriptionMessage<MaterialDescriptionKind>;
    extern template class SetEntityDescriptionMessage<ShaderPipelineDescriptionKind>;
    extern template class SetEntityDescriptionMessage<ShaderRaytracingDescriptionKind>;
}
