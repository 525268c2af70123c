/*
 * Saves the settings of a clearing pass to an export tree and reads them back under the same
 * member names. Both directions let the base pass handle its own members first, on the same tree.
 * Reading changes a setting when its member is found and otherwise keeps the current value, so a
 * partial tree works as a set of overrides.
 */
#include <QuenvarGraphics/composition/ClearTargetsPass.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

namespace qvGraphics
{
    void ClearTargetsPass::exportClassToTree(qvExport::Node* tree)
    {
        Pass::exportClassToTree(tree);
        tree->addMember("shouldClearColor")->setAsBool(m_shouldClearColor);
        tree->addMember("shouldClearDepth")->setAsBool(m_shouldClearDepth);
        tree->addMember("shouldClearStencil")->setAsBool(m_shouldClearStencil);
        // The colour travels as text, so toString and the fromString used by the import have to
        // agree on the format.
        tree->addMember("clearColor")->setAsString(m_clearColor.toString());
        tree->addMember("clearDepthValue")->setAsFloat(m_clearDepthValue);
        tree->addMember("clearStencilValue")->setAsInt(m_clearStencilValue);
        tree->addMember("colorTargetIndex")->setAsInt(static_cast<int>(m_colorTargetIndex));
    }

    void ClearTargetsPass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        // With a tree that holds just shouldClearDepth set to false, colour and stencil clearing
        // keep their present values.
        if (qvExport::Node* value = boolMember(tree, "shouldClearColor"))
            m_shouldClearColor = value->getValueAsBool();
        if (qvExport::Node* value = boolMember(tree, "shouldClearDepth"))
            m_shouldClearDepth = value->getValueAsBool();
        if (qvExport::Node* value = boolMember(tree, "shouldClearStencil"))
            m_shouldClearStencil = value->getValueAsBool();
        if (qvExport::Node* value = stringMember(tree, "clearColor"))
            m_clearColor.fromString(value->getValueAsString());
        if (qvExport::Node* value = numberMember(tree, "clearDepthValue"))
            m_clearDepthValue = value->getValueAsFloat();
        if (qvExport::Node* value = numberMember(tree, "clearStencilValue"))
            m_clearStencilValue = static_cast<unsigned char>(value->getValueAsInt());
        if (qvExport::Node* value = numberMember(tree, "colorTargetIndex"))
            m_colorTargetIndex = static_cast<unsigned int>(value->getValueAsInt());
    }
}
