/*
 * Puts a mesh or shader, looked up by name, on an entity's first LOD and then shows that name in
 * the editor's data for the element. On the engine side answer() finds the entity, lets the kind
 * resolve the name and apply the result, and returns a message of the same type as the reply. On
 * the UI side onReply() writes the name into the field the kind points to and logs it. The kinds
 * differ only in lookup, usability check, target field and log label.
 */
#include <qvEditor/graph/EntityDescriptionMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphMessageSupport.h>

#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>

namespace qvEditor
{
    namespace
    {
        void refuseSceneShader(const qvMemory::StringView& name)
        {
            postLogLine(qvMemory::String("Can't assign shader because '") + name +
                        "' is not found, or usable as a scene shader. Check linked program. Aborting.");
        }

        // Passes a usable shader through; a null one and one that fails the scene check both end
        // in the same log line and null. The name serves only that line.
        qvGraphics::Shader* usableScene(qvGraphics::Shader* shader, const qvMemory::StringView& name)
        {
            if (shader == nullptr || !shader->isUsableScene())
            {
                refuseSceneShader(name);
                return nullptr;
            }
            return shader;
        }
    }

    qvGraphics::Mesh* MeshDescriptionKind::resolve(const qvMemory::StringView& name)
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(name);
        if (mesh == nullptr)
            postLogLine(qvMemory::String("Can't assign mesh because '") + name + "' is not found. Aborting.");
        return mesh;
    }

    void MeshDescriptionKind::apply(qvGraphics::EntityRenderLodSlot& lod, qvGraphics::Mesh* mesh) { lod.setMesh(mesh); }

    qvGraphics::Shader* MaterialDescriptionKind::resolve(const qvMemory::StringView& name)
    {
        // A missing material becomes a null shader, so it is refused with the shader's log line,
        // quoting the material's name. Only the material's shader goes on to the slot.
        qvCalverin::Material* material = qvCalverin::MaterialManager::getInstance()->get(name);
        return usableScene(material != nullptr ? material->getShader() : nullptr, name);
    }

    qvGraphics::Shader* ShaderPipelineDescriptionKind::resolve(const qvMemory::StringView& name)
    {
        return usableScene(qvGraphics::ShaderManager::getInstance()->get(name), name);
    }

    void SceneShaderDescriptionKind::apply(qvGraphics::EntityRenderLodSlot& lod, qvGraphics::Shader* shader)
    {
        lod.setShader(shader);
    }

    qvGraphics::Shader* ShaderRaytracingDescriptionKind::resolve(const qvMemory::StringView& name)
    {
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get(name);
        if (shader == nullptr || !shader->isUsableRaytracing())
        {
            postLogLine(qvMemory::String("Can't assign shader because '") + name +
                        "' is not found, or usable as a raytracing shader. Check linked program. Aborting.");
            return nullptr;
        }
        return shader;
    }

    void ShaderRaytracingDescriptionKind::apply(qvGraphics::EntityRenderLodSlot& lod, qvGraphics::Shader* shader)
    {
        lod.setRaytracingShader(shader);
    }

    template <class Kind>
    std::unique_ptr<SetEntityDescriptionMessage<Kind>> SetEntityDescriptionMessage<Kind>::answer()
    {
        qvGraphics::Entity* entity = GraphMessageSupport::resolveEntity(m_id, "change the entity's description");
        if (entity == nullptr)
            return nullptr;
        // Null has two meanings that must stay apart. For "-" no lookup is made and null goes on
        // to apply(), so a mesh request ends in setMesh(nullptr); for a name that fails to
        // resolve, null returns before apply().
        typename Kind::Resolved* resolved = nullptr;
        if (m_name != NONE)
        {
            resolved = Kind::resolve(m_name);
            if (resolved == nullptr)
                return nullptr;
        }
        Kind::apply(GraphMessageSupport::firstLod(*entity), resolved);
        // The reply carries the name as requested, so "-" reaches the element as its shown text
        // too.
        return std::make_unique<SetEntityDescriptionMessage>(m_name, m_id);
    }

    // An element in full render mode has no simple description to show the name in: it stays as it is.
    template <class Kind>
    void SetEntityDescriptionMessage<Kind>::onReply()
    {
        // The element is looked up by id when the reply runs and may not be found; the line below
        // is logged even then.
        GraphElementUiData* element = GraphElementUiDataTracker::getInstance()->find(m_id);
        if (element != nullptr && element->simpleRender != nullptr)
            (*element->simpleRender).*Kind::FIELD = m_name;
        GraphMessageSupport::logLine(qvMemory::String(Kind::ASSIGNED) + m_name);
    }

    // The member bodies are in this source file and the header declares these instantiations
    // extern, so a new kind needs a line in both places or its users fail to link.
    template class SetEntityDescriptionMessage<MeshDescriptionKind>;
    template class SetEntityDescriptionMessage<MaterialDescriptionKind>;
    template class SetEntityDescriptionMessage<ShaderPipelineDescriptionKind>;
    template class SetEntityDescriptionMessage<ShaderRaytracingDescriptionKind>;
}
