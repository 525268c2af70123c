#include <QuenvarExport/Node.h>

#include <cstdint>

namespace qvExport
{
    namespace
    {
        bool isSpace(char c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        }

        // Leading white space, an optional sign, then decimal digits up to the first other character (none
        // give 0), taken as unsigned 32-bit: a negative index becomes a very large one. Indices past the
        // 32-bit range stay past it instead of wrapping onto a small index.
        uint32_t readIndex(const char* text, const char* end)
        {
            while (text < end && isSpace(*text))
                ++text;
            bool negative = false;
            if (text < end && (*text == '+' || *text == '-'))
                negative = *text++ == '-';
            uint64_t value = 0;
            for (; text < end && *text >= '0' && *text <= '9'; ++text)
            {
                value = value * 10 + static_cast<uint64_t>(*text - '0');
                if (value > UINT32_MAX)
                    return UINT32_MAX;
            }
            const uint32_t index = static_cast<uint32_t>(value);
            return negative ? 0u - index : index;
        }
    }

    Node* Node::segmentStep(qvMemory::StringView segment) const
    {
        if (m_nature != NODE_NATURE_OBJECT)
            return nullptr;
        if (segment.back() != ']')
            return findMember(segment);

        const char* begin = segment.begin();
        const char* end = segment.end();
        const char* bracket = begin;
        while (bracket < end && *bracket != '[')
            ++bracket;
        if (bracket == end)
            return nullptr;
        const Node* member = findMember(qvMemory::StringView(begin, static_cast<size_t>(bracket - begin)));
        if (member == nullptr)
            return nullptr;
        // The member's nature is not tested: the index applies to whatever elements it holds.
        return member->getArrayElement(readIndex(bracket + 1, end));
    }

    Node* Node::getMemberValue(qvMemory::StringView path) const
    {
        // Pieces between dots; empty pieces do not exist, so "a..b" and ".a.b." both mean "a.b".
        const Node* current = this;
        const char* cursor = path.begin();
        const char* end = path.end();
        while (cursor < end)
        {
            if (*cursor == '.')
            {
                ++cursor;
                continue;
            }
            const char* pieceEnd = cursor;
            while (pieceEnd < end && *pieceEnd != '.')
                ++pieceEnd;
            current = current->segmentStep(qvMemory::StringView(cursor, static_cast<size_t>(pieceEnd - cursor)));
            if (current == nullptr)
                return nullptr;
            cursor = pieceEnd;
        }
        // Lookups hand out the tree's nodes for change, as every reader and writer of a tree expects.
        return const_cast<Node*>(current);
    }

    Node* Node::getMemberValue(qvMemory::StringView path, NODE_VALUE_TYPE type) const
    {
        Node* found = getMemberValue(path);
        return found != nullptr && found->m_valueType == type ? found : nullptr;
    }

    Node* Node::getMemberValue(qvMemory::StringView path, NODE_NATURE nature) const
    {
        Node* found = getMemberValue(path);
        return found != nullptr && found->m_nature == nature ? found : nullptr;
    }

    bool Node::hasChild(qvMemory::StringView path, NODE_VALUE_TYPE type) const
    {
        return getMemberValue(path, type) != nullptr;
    }

    bool Node::hasChild(qvMemory::StringView path, NODE_NATURE nature) const
    {
        return getMemberValue(path, nature) != nullptr;
    }
}
