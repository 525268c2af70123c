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

        // The member when it has the expected type. One present with another type is left out with a line
        // naming the file being read, the entry and the key: a wrong type is the file's fault, which its
        // author is told of, while the rest of the entry is read.
        QV_GRAPHICS_API qvExport::Node* stringMember(qvExport::Node* node, const char* key);
        QV_GRAPHICS_API qvExport::Node* boolMember(qvExport::Node* node, const char* key);
        QV_GRAPHICS_API qvExport::Node* intMember(qvExport::Node* node, const char* key);
        // Any kind of number.
        QV_GRAPHICS_API qvExport::Node* numberMember(qvExport::Node* node, const char* key);
        // A float or double literal; an integer is not taken.
        QV_GRAPHICS_API qvExport::Node* floatMember(qvExport::Node* node, const char* key);
        QV_GRAPHICS_API qvExport::Node* objectMember(qvExport::Node* node, const char* key);
        QV_GRAPHICS_API qvExport::Node* arrayMember(qvExport::Node* node, const char* key);
        // Tells that the member is present but not of any form the reader takes.
        QV_GRAPHICS_API void logRefusedMember(qvExport::Node* node, const qvMemory::StringView& key, const char* expected);
        // A whole number from lowest to highest, or false (with the line above when present) leaving the value
        // as it was: sizes and counts reach the back-ends as they are, so one that nothing can have stops here.
        QV_GRAPHICS_API bool sizeMember(qvExport::Node* node, const char* key, unsigned int lowest, unsigned int highest,
                                        unsigned int& value);
    }
}
