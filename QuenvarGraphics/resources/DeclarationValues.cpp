/*
 * Reads typed members from a declaration tree and converts float lists to and from text. The typed
 * readers share one helper that returns the node when its type fits and null otherwise, logging a
 * refusal only when a value is really of the wrong type. Callers can therefore treat null as "keep
 * the current value". Size reading adds a range check on top.
 */
#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/ReadingFile.h>
#include <QuenvarGraphics/LogManager.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvGraphics
{
    namespace declaration
    {
        namespace
        {
            // The predicate decides whether the member is accepted, and the expected text is used
            // only in the log. A missing member returns null without a log line, since leaving one
            // out is allowed.
            template <class Takes>
            qvExport::Node* typedMember(qvExport::Node* node, const char* key, const char* expected, Takes takes)
            {
                qvExport::Node* member = node->getMemberValue(key);
                if (member == nullptr || takes(*member))
                    return member;
                // The reader keeps an empty "[]" or "{}" as a member of no nature: an empty list, or an
                // object without members, is nothing to tell.
                if (member->getNodeNature() == qvExport::NODE_NATURE_UNSET)
                    return nullptr;
                logRefusedMember(node, key, expected);
                return nullptr;
            }

            // The nature is tested before the value type, so an object or array never matches.
            bool isValue(const qvExport::Node& member, qvExport::NODE_VALUE_TYPE type)
            {
                return member.getNodeNature() == qvExport::NODE_NATURE_VALUE && member.getNodeValueType() == type;
            }
        }

        void logRefusedMember(qvExport::Node* node, const qvMemory::StringView& key, const char* expected)
        {
            LogManager::getInstanceRef().log(qvExport::refusedMemberText(*node, key, expected), "Declaration");
        }

        qvExport::Node* stringMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "a string",
                               [](const qvExport::Node& m) { return isValue(m, qvExport::NODE_VALUE_TYPE_STRING); });
        }

        qvExport::Node* boolMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "true or false",
                               [](const qvExport::Node& m) { return isValue(m, qvExport::NODE_VALUE_TYPE_BOOL); });
        }

        qvExport::Node* intMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "a whole number",
                               [](const qvExport::Node& m) { return isValue(m, qvExport::NODE_VALUE_TYPE_INT); });
        }

        qvExport::Node* numberMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "a number", [](const qvExport::Node& m) {
                return m.getNodeNature() == qvExport::NODE_NATURE_VALUE && m.isValueTypeNumber();
            });
        }

        // Stricter than numberMember: a node typed as a whole number is refused, and either float
        // or double is accepted.
        qvExport::Node* floatMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "a number with a decimal point", [](const qvExport::Node& m) {
                return isValue(m, qvExport::NODE_VALUE_TYPE_FLOAT) || isValue(m, qvExport::NODE_VALUE_TYPE_DOUBLE);
            });
        }

        qvExport::Node* objectMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "an object",
                               [](const qvExport::Node& m) { return m.getNodeNature() == qvExport::NODE_NATURE_OBJECT; });
        }

        qvExport::Node* arrayMember(qvExport::Node* node, const char* key)
        {
            return typedMember(node, key, "an array",
                               [](const qvExport::Node& m) { return m.getNodeNature() == qvExport::NODE_NATURE_ARRAY; });
        }

        // On failure the output is left untouched, so the caller must test the result before using
        // it. Both bounds are included.
        bool sizeMember(qvExport::Node* node, const char* key, unsigned int lowest, unsigned int highest, unsigned int& value)
        {
            qvExport::Node* member = intMember(node, key);
            if (member == nullptr)
                return false;
            const long long given = member->getValueAsInt();
            // Compared as signed 64-bit numbers: as unsigned, -1 would become 4294967295 instead
            // of falling below a lowest bound of 0.
            if (given >= static_cast<long long>(lowest) && given <= static_cast<long long>(highest))
            {
                value = static_cast<unsigned int>(given);
                return true;
            }
            // For -1 with bounds 0 and 100 the log reads "a whole number from 0 to 100 (-1
            // given)".
            const std::string expected = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                                         " (" + std::to_string(given) + " given)";
            logRefusedMember(node, key, expected.c_str());
            return false;
        }

        qvMemory::String formatFloats(const float* values, size_t count)
        {
            std::string text;
            for (size_t i = 0; i < count; ++i)
            {
                char number[32];
                // Nine significant digits are enough for a float to read back as the same value:
                // 0.1f is written as "0.100000001". The longest such text fits well within 32
                // characters.
                const int size = std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[i]));
                if (i != 0)
                    text += ", ";
                text.append(number, size > 0 ? static_cast<size_t>(size) : 0);
            }
            return qvMemory::String(text.data(), text.size());
        }

        // Zeroes the values first, so those the text doesn't reach end up 0. Use parseFloatsOver
        // to keep existing defaults instead.
        void parseFloats(const qvMemory::StringView& text, float* values, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                values[i] = 0.f;
            parseFloatsOver(text, values, count);
        }

        // Values without a piece of text keep what they held: "1, 2.5" read into three floats sets
        // the first two and leaves the third. Pieces beyond the count are ignored.
        void parseFloatsOver(const qvMemory::StringView& text, float* values, size_t count)
        {
            if (text.getSize() == 0)
                return;
            size_t start = 0;
            // The start may equal the size, so a trailing comma counts as one more, empty piece:
            // "1," sets the second value to 0.
            for (size_t i = 0; i < count && start <= text.getSize(); ++i)
            {
                size_t end = start;
                while (end < text.getSize() && text[end] != ',')
                    ++end;
                // Copied out because strtod needs a terminated string. It skips the space after a
                // comma, and gives 0 for a piece that holds no number.
                const std::string piece(text.getData() + start, end - start);
                values[i] = static_cast<float>(std::strtod(piece.c_str(), nullptr));
                // Steps over the comma. After the last piece this lands past the size, which ends
                // the loop.
                start = end + 1;
            }
        }
    }
}
