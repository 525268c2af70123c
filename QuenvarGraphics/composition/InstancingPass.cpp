/*
 * Moves an instancing pass to and from an export tree and clears its pointers to objects being
 * destroyed. The cameras and the render states are handled by their own helper structures, the
 * mesh and shader by references resolved through their managers.
 */
#include <QuenvarGraphics/composition/InstancingPass.h>

#include <climits>

#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    void InstancingPass::exportClassToTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::exportClassToTree(tree);
        m_cameras.exportToTree(tree);
        m_states.exportToTree(tree);
        writeReference(tree, "shader", m_shader);
        writeReference(tree, "renderable", m_toRender);
        tree->addMember("instanceNumber")->setAsInt(static_cast<int>(m_instanceNumber));
    }

    void InstancingPass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        m_cameras.importFromTree(tree);
        m_states.importFromTree(tree);
        // The import fills the member directly, without going through the virtual setShader.
        readReference<ShaderManager>(tree, "shader", m_shader);
        readReference<MeshManager>(tree, "renderable", m_toRender);
        sizeMember(tree, "instanceNumber", 0, INT_MAX, m_instanceNumber);
    }

    void InstancingPass::forgetObject(const void* object)
    {
        m_cameras.forgetObject(object);
        // Clearing goes through the virtual setter, so a derived class that overrides it learns of
        // the change. The second test is independent of the first.
        if (m_toRender == object)
            setToRender(nullptr);
        if (m_shader == object)
            setShader(nullptr);
        forgetStates(*this, m_states, object);
    }
}
