#include <qvEditor/project/EditorLoadResourceDeclAugmentCallback.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/cameras/CameraKind.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/materials/PbsMaterialParameters.h>
#include <qvEditor/renderQueues/RenderQueueKind.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <QuenvarCalverin/Material.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <vector>

namespace qvEditor
{
    namespace
    {
        void postLoadedToUi(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }

        bool isTarget(const qvGraphics::Texture* texture)
        {
            return texture->getRenderFlag() == qvGraphics::RENDER_TARGET ||
                   texture->getRenderFlag() == qvGraphics::DEPTH_RENDER_TARGET;
        }
    }

    // The declaration names the source environment texture; the editor's filtered textures are made from
    // it anew once the load message has run.
    void EditorLoadResourceDeclAugmentCallback::onMaterial(qvCalverin::Material* material, qvExport::Node*)
    {
        if (material == nullptr)
            return;
        auto description = std::make_unique<MaterialUiData>();
        description->fillFromEngine(material);
        const qvMemory::String environment = description->pbs.environmentTextureName;
        postLoadedToUi(new CreateMaterialMessage(std::move(description)));
        if (!environment.empty())
            MessageOrchestrator::getInstance()->postToEngine(
                new ChangePbsMaterialParameterMessage(material->getName(), ENVIRONMENT_TEXTURE, environment));
    }

    void EditorLoadResourceDeclAugmentCallback::onCamera(qvGraphics::Camera* camera, qvExport::Node*)
    {
        if (camera != nullptr)
            postLoadedToUi(new CreateCameraMessage(KindMessageSupport::describe<CameraKind>(camera)));
    }

    // The renderer's mesh loader applied the declaration's decode and generation settings itself, but the
    // editor keeps them in its own records, which the next save writes back: without them a project saved
    // again would lose them. The node is the resource set's entry that named the file, so the mesh's own
    // declaration is looked up in that file by the mesh's name.
    void EditorLoadResourceDeclAugmentCallback::onMesh(qvGraphics::Mesh* mesh, qvExport::Node* node)
    {
        if (mesh == nullptr)
            return;
        if (qvExport::Node* declaration = findMeshDeclaration(mesh, node))
        {
            MeshEngineDataTracker* tracker = MeshEngineDataTracker::getInstance();
            tracker->erase(mesh);
            tracker->insert(mesh, MeshMessageInternals::readMeshEditorMembers(declaration, mesh));
        }
        postLoadedToUi(CreateMeshMessage::loaded(mesh));
    }

    qvExport::Node* EditorLoadResourceDeclAugmentCallback::findMeshDeclaration(qvGraphics::Mesh* mesh, qvExport::Node* entry)
    {
        if (entry == nullptr || entry->getNodeNature() != qvExport::NODE_NATURE_VALUE ||
            entry->getNodeValueType() != qvExport::NODE_VALUE_TYPE_STRING)
            return nullptr;
        const qvMemory::StringView path = entry->getValueAsString();
        const std::string key(path.getData(), path.getSize());
        auto file = m_meshFiles.find(key);
        if (file == m_meshFiles.end())
            // The entry names the file from the set's own folder, as the set's load reads it.
            file = m_meshFiles.emplace(key, qvGraphics::ContentLoader::inputData(qvGraphics::DeclarationFolder::fromStored(path))).first;
        qvExport::Node* root = file->second.root.get();
        if (root == nullptr)
            return nullptr;
        auto named = [&](qvExport::Node* candidate) {
            qvExport::Node* name = candidate->getMemberValue("name", qvExport::NODE_VALUE_TYPE_STRING);
            return name != nullptr && name->getValueAsString() == mesh->getResourceName();
        };
        if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
            return named(root) ? root : nullptr;
        if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            for (unsigned int i = 0; i < root->getArraySize(); ++i)
                if (root->getArrayElement(i)->getNodeNature() == qvExport::NODE_NATURE_OBJECT && named(root->getArrayElement(i)))
                    return root->getArrayElement(i);
        return nullptr;
    }

    void EditorLoadResourceDeclAugmentCallback::onRenderQueue(qvGraphics::RenderQueue* queue, qvExport::Node*)
    {
        if (queue != nullptr)
            postLoadedToUi(new CreateRenderQueueMessage(KindMessageSupport::describe<RenderQueueKind>(queue)));
    }

    // Its texture-size slots become the editor's hooks and what it uses is announced before it is.
    void EditorLoadResourceDeclAugmentCallback::onShader(qvGraphics::Shader* shader, qvExport::Node*)
    {
        if (shader == nullptr)
            return;
        ShaderKind::prepareLoaded(shader);
        postLoadedToUi(new CreateShaderMessage(KindMessageSupport::describe<ShaderKind>(shader)));
    }

    // Only targets follow the back buffer's size: any other texture loses an entry it had.
    void EditorLoadResourceDeclAugmentCallback::onTexture(qvGraphics::Texture* texture, qvExport::Node* node)
    {
        if (texture == nullptr)
            return;
        TextureEngineDataTracker* tracker = TextureEngineDataTracker::getInstance();
        if (isTarget(texture))
        {
            qvExport::Node* member =
                node != nullptr ? node->getMemberValue("EDITOR_backBufferSize", qvExport::NODE_VALUE_TYPE_BOOL) : nullptr;
            const bool follows = member != nullptr && member->getValueAsBool();
            if (bool* entry = tracker->find(texture))
                *entry = follows;
            else
                tracker->insert(texture, follows);
        }
        else if (tracker->find(texture) != nullptr)
            tracker->notifyErased(texture);
        postLoadedToUi(new LoadTextureDeclMessage(TextureMessageSupport::describe(texture), KindMessageSupport::loadFailed(texture)));
    }

    void EditorLoadResourceDeclAugmentCallback::onScript(qvScripts::Script* script, qvExport::Node*)
    {
        if (script == nullptr)
            return;
        std::vector<std::unique_ptr<ScriptUiData>> descriptions;
        descriptions.push_back(ScriptUiData::fillFromEngine(script));
        postLoadedToUi(new LoadScriptDeclMessage(std::move(descriptions)));
    }
}
