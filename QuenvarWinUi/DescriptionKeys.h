/*
 * Typed lookups of description members: a result is the member's node, or nullptr when the parent
 * node is null or the member is not of the wanted kind, so callers have one pointer to test.
 */
#pragma once

#include <QuenvarExport/Node.h>

namespace qvWinUi
{
    // Description members are applied only when present with the expected kind of value.
    inline qvExport::Node* readString(qvExport::Node* node, const char* key)
    {
        return node != nullptr ? node->getMemberValue(key, qvExport::NODE_VALUE_TYPE_STRING) : nullptr;
    }

    inline qvExport::Node* readBool(qvExport::Node* node, const char* key)
    {
        return node != nullptr ? node->getMemberValue(key, qvExport::NODE_VALUE_TYPE_BOOL) : nullptr;
    }

    inline qvExport::Node* readNumber(qvExport::Node* node, const char* key)
    {
        // Fetched without a type filter, because isValueTypeNumber decides what counts as a
        // number.
        qvExport::Node* value = node != nullptr ? node->getMemberValue(key) : nullptr;
        return value != nullptr && value->isValueTypeNumber() ? value : nullptr;
    }

    inline qvExport::Node* readArray(qvExport::Node* node, const char* key)
    {
        return node != nullptr ? node->getMemberValue(key, qvExport::NODE_NATURE_ARRAY) : nullptr;
    }
}
