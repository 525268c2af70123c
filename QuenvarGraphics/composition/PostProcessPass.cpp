#include <QuenvarGraphics/PostProcessPass.h>

#include <QuenvarGraphics/BlendState.h>
#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/ReferenceMembers.h>
#include <QuenvarGraphics/Shader.h>
#include <QuenvarGraphics/ShaderManager.h>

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
        if (m_blendState == object)
            setBlendState(nullptr);
        declaration::forget(m_camera, object);
    }
}
