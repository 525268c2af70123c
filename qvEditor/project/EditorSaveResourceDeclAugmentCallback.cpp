/*
 * Rewrites the declaration nodes of a project save so that a later load can restore the editor's
 * state. The material hook corrects members the node already holds, so it has to run after the
 * engine has filled the node. The mesh and texture hooks add members from the engine-data
 * trackers, which are looked up by object address and refilled by the load's own hooks.
 */
#include <qvEditor/project/EditorSaveResourceDeclAugmentCallback.h>

#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/materials/PbsMaterialParameters.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureSizeHooks.h>

#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/MaterialType.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarExport/Node.h>

#include <cstring>

namespace qvEditor
{
    // The material holds the filtered texture the editor generated; the declaration names its source, from
    // which a load generates it again. A material on an ordinary environment texture is written as it is.
    void EditorSaveResourceDeclAugmentCallback::onMaterial(qvCalverin::Material* material, qvExport::Node* node)
    {
        // The type is tested before the cast, which holds for a PBS material only.
        if (material == nullptr || node == nullptr || material->getType() != qvCalverin::PBS ||
            static_cast<qvCalverin::PbsMaterial*>(material)->getEnvironmentTexture() == nullptr)
            return;
        qvExport::Node* environment = node->getMemberValue("environmentTexture", qvExport::NODE_NATURE_OBJECT);
        qvExport::Node* name =
            environment != nullptr ? environment->getMemberValue("name", qvExport::NODE_VALUE_TYPE_STRING) : nullptr;
        if (name == nullptr)
            return;
        const qvMemory::StringView written = name->getValueAsString();
        const char* const prefiltered = PbsEnvironmentMaps::PREFILTERED_SUFFIX;
        const size_t suffix = std::strlen(prefiltered);
        // The length is tested first, as the subtraction would wrap on a shorter name. With a name
        // of 20 characters and a suffix of 5, the bytes from offset 15 are compared and the saved
        // name keeps the first 15.
        if (written.getSize() < suffix ||
            std::memcmp(written.getData() + written.getSize() - suffix, prefiltered, suffix) != 0)
            return;
        name->setAsString(qvMemory::String(written.getData(), written.getSize() - suffix));
        // The load derives this one again from the source too, so it is not declared.
        node->deleteMember("irradianceTexture");
    }

    void EditorSaveResourceDeclAugmentCallback::onMesh(qvGraphics::Mesh* mesh, qvExport::Node* node)
    {
        if (node != nullptr)
            MeshMessageInternals::writeMeshEditorMembers(node, MeshEngineDataTracker::getInstance()->find(mesh));
    }

    void EditorSaveResourceDeclAugmentCallback::onShader(qvGraphics::Shader* shader, qvExport::Node* node)
    {
        TextureSizeHooks::writeHooksAsSlots(shader, node);
    }

    void EditorSaveResourceDeclAugmentCallback::onTexture(qvGraphics::Texture* texture, qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        // A tracked texture gets the member even when it is false; one without an entry gets none,
        // which the load reads as false for a target.
        if (const bool* follows = TextureEngineDataTracker::getInstance()->find(texture))
            node->addMember("EDITOR_backBufferSize")->setAsBool(*follows);
    }
}
