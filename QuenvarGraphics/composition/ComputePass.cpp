#include <QuenvarGraphics/composition/ComputePass.h>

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
        if (qvExport::Node* value = intMember(tree, "xThreads"))
            m_x = static_cast<unsigned int>(value->getValueAsInt());
        if (qvExport::Node* value = intMember(tree, "yThreads"))
            m_y = static_cast<unsigned int>(value->getValueAsInt());
        if (qvExport::Node* value = intMember(tree, "zThreads"))
            m_z = static_cast<unsigned int>(value->getValueAsInt());
        readReference<ShaderManager>(tree, "shader", m_shader);
    }

    void ComputePass::forgetObject(const void* object)
    {
        declaration::forget(m_shader, object);
    }
}
