#pragma once

#include <QuenvarExport/Node.h>

namespace qvScripts
{
    // The member named exactly so when it holds a string value, else null. Declaration keys are names,
    // never paths.
    inline qvExport::Node* findStringMember(const qvExport::Node* node, const char* key)
    {
        if (node == nullptr || node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
            return nullptr;
        for (unsigned int i = 0; i < node->getMemberCount(); ++i)
        {
            if (!(node->getMemberKey(i) == key))
                continue;
            qvExport::Node* member = node->getMemberValue(i);
            return member != nullptr && member->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                           member->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING
                       ? member
                       : nullptr;
        }
        return nullptr;
    }

    // The member named exactly so when it has the nature, else null.
    inline qvExport::Node* findMember(const qvExport::Node* node, const char* key, qvExport::NODE_NATURE nature)
    {
        if (node == nullptr || node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
            return nullptr;
        for (unsigned int i = 0; i < node->getMemberCount(); ++i)
            if (node->getMemberKey(i) == key)
            {
                qvExport::Node* member = node->getMemberValue(i);
                return member != nullptr && member->getNodeNature() == nature ? member : nullptr;
            }
        return nullptr;
    }
}
