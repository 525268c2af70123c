#include <QuenvarGraphics/MonoMaterialPass.h>

#include <QuenvarGraphics/ReferenceMembers.h>
#include <QuenvarGraphics/Shader.h>
#include <QuenvarGraphics/ShaderManager.h>

namespace qvGraphics
{
    void MonoMaterialPass::exportClassToTree(qvExport::Node* tree)
    {
        RenderScenePass::exportClassToTree(tree);
        declaration::writeReference(tree, "shader", m_shader);
    }

    void MonoMaterialPass::importClassFromTree(qvExport::Node* tree)
    {
        declaration::readReference<ShaderManager>(tree, "shader", m_shader);
        RenderScenePass::importClassFromTree(tree);
    }

    void MonoMaterialPass::forgetObject(const void* object)
    {
        RenderScenePass::forgetObject(object);
        if (m_shader == object)
            setShader(nullptr);
    }
}
