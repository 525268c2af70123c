#pragma once

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

// Small readers and writers shared by the declaration forms of the renderer's objects: a member is applied
// only when present with the expected value type.
namespace qvGraphics
{
    namespace declaration
    {
        // Floats in text, with nine significant digits so that a save and reload keeps every bit.
        QV_GRAPHICS_API qvMemory::String formatFloats(const float* values, size_t count);
        // Comma-separated numbers, each after its leading blanks; missing ones are 0.
        QV_GRAPHICS_API void parseFloats(const qvMemory::StringView& text, float* values, size_t count);
        // The same, leaving the entries past the last number of the text (all of them for an empty text) as
        // they were.
        QV_GRAPHICS_API void parseFloatsOver(const qvMemory::StringView& text, float* values, size_t count);

        inline qvExport::Node* stringMember(qvExport::Node* node, const char* key)
        {
            return node->getMemberValue(key, qvExport::NODE_VALUE_TYPE_STRING);
        }
        inline qvExport::Node* boolMember(qvExport::Node* node, const char* key)
        {
            return node->getMemberValue(key, qvExport::NODE_VALUE_TYPE_BOOL);
        }
        inline qvExport::Node* intMember(qvExport::Node* node, const char* key)
        {
            return node->getMemberValue(key, qvExport::NODE_VALUE_TYPE_INT);
        }
        // Any kind of number.
        inline qvExport::Node* numberMember(qvExport::Node* node, const char* key)
        {
            qvExport::Node* member = node->getMemberValue(key);
            return member != nullptr && member->getNodeNature() == qvExport::NODE_NATURE_VALUE && member->isValueTypeNumber()
                       ? member
                       : nullptr;
        }
        // A float or double literal; an integer is not taken.
        inline qvExport::Node* floatMember(qvExport::Node* node, const char* key)
        {
            qvExport::Node* member = node->getMemberValue(key);
            return member != nullptr && (member->getNodeValueType() == qvExport::NODE_VALUE_TYPE_FLOAT ||
                                         member->getNodeValueType() == qvExport::NODE_VALUE_TYPE_DOUBLE)
                       ? member
                       : nullptr;
        }
        inline qvExport::Node* objectMember(qvExport::Node* node, const char* key)
        {
            return node->getMemberValue(key, qvExport::NODE_NATURE_OBJECT);
        }
    }
}
