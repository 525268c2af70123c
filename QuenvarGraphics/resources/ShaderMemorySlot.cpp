/*
 * Exports the slot's class name, the part common to both slot families.
 */
#include <QuenvarGraphics/resources/ShaderMemorySlot.h>

#include <QuenvarExport/Node.h>

namespace qvGraphics
{
    void ShaderMemorySlot::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("slotType")->setAsString(_slotType);
    }
}
