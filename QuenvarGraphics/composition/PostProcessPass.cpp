/*
 * Saves, loads and drops the settings of a full-screen pass on top of the base pass's type and
 * name. References travel as names and are looked up again in their managers on import; a member
 * that is missing leaves its field as it was.
 */
#include <QuenvarGraphics/composition/PostProcessPass.h>

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    void PostProcessPass::exportClassToTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::exportClassToTree(tree);
        tree->addMember("backProcess")->setAsBool(m_backProcess);
        writeReference(tree, "blendState", m_blendState);
        writeReference(tree, "camera", m_camera);
        writeReference(tree, "shader", m_shader);
    }

    void PostProcessPass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        if (qvExport::Node* value = boolMember(tree, "backProcess"))
            m_backProcess = value->getValueAsBool();
        readReference<BlendStateManager>(tree, "blendState", m_blendState);
        readReference<CameraManager>(tree, "camera", m_camera);
        readReference<ShaderManager>(tree, "shader", m_shader);
    }

    void PostProcessPass::forgetObject(const void* object)
    {
        declaration::forget(m_shader, object);
        // The blend state is cleared through its virtual setter so that an overriding class learns
        // of it; the shader and camera setters are not virtual, so those fields are cleared
        // directly.
        if (m_blendState == object)
            setBlendState(nullptr);
        declaration::forget(m_camera, object);
    }
}
