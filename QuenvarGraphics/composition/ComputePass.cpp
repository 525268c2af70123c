/*
 * Saves and restores the thread group counts and the shader of a compute pass, and drops the
 * shader when it is destroyed. The shader is stored as a reference and looked up again through the
 * shader manager on import.
 */
#include <QuenvarGraphics/composition/ComputePass.h>

#include <climits>

#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    void ComputePass::exportClassToTree(qvExport::Node* tree)
    {
        Pass::exportClassToTree(tree);
        tree->addMember("xThreads")->setAsInt(static_cast<int>(m_x));
        tree->addMember("yThreads")->setAsInt(static_cast<int>(m_y));
        tree->addMember("zThreads")->setAsInt(static_cast<int>(m_z));
        declaration::writeReference(tree, "shader", m_shader);
    }

    void ComputePass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        // A negative count would reach the dispatch as a huge one.
        sizeMember(tree, "xThreads", 0, INT_MAX, m_x);
        // The upper bound is the largest int, the type the export writes, so accepted counts
        // survive a round trip.
        sizeMember(tree, "yThreads", 0, INT_MAX, m_y);
        sizeMember(tree, "zThreads", 0, INT_MAX, m_z);
        readReference<ShaderManager>(tree, "shader", m_shader);
    }

    void ComputePass::forgetObject(const void* object)
    {
        // The pass does not own its shader, so it has to let go of a destroyed one here.
        declaration::forget(m_shader, object);
    }
}
