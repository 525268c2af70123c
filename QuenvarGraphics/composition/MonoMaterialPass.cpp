/*
 * Adds one shader to the scene rendering pass and saves, restores and forgets it along with what
 * the base class holds.
 */
#include <QuenvarGraphics/composition/MonoMaterialPass.h>

#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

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
        // The base class does not know this pointer, so it is checked here, and cleared through
        // setShader rather than by direct assignment.
        if (m_shader == object)
            setShader(nullptr);
    }
}
