#pragma once

// Private to the export library: includes RapidJSON.

#include <QuenvarExport/Node.h>
#include <QuenvarExport/NodeChildren.h>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace qvExport
{
    // Reading events of RapidJSON's parser, turned into nodes as they come: no document is built beside
    // the tree. A member goes into the node named exactly by its name (a name met twice names the same
    // node, so later scalars replace, objects merge and arrays append); an element into a new element.
    // Empty objects, empty arrays and null leave their node as it was; a scalar root stores nothing.
    //
    // The members and elements of an open object or array gather on the builder's own stacks and move
    // into their node in one piece when it closes, so that each node's arrays are sized once.
    class JsonTreeBuilder
    {
    public:
        // Deeper documents are refused: the parser and every walk of a tree recurse once per level.
        static constexpr size_t kMaxDepth = 512;

        // The tree is built in an arena of its own, whose reference goes to the root's block when the
        // builder dies (also after a failed parse, before the root is destroyed).
        explicit JsonTreeBuilder(Node& root)
        : m_root(root)
        {
            m_stack.reserve(32);
            m_members.reserve(64);
            m_elements.reserve(64);
            m_arena = NodeArena::create();
        }
        ~JsonTreeBuilder()
        {
            // Members and elements of objects and arrays left open by a failed parse belong to no node yet.
            for (const Node::Children::Member& member : m_members)
                Node::Children::destroyNode(member.node);
            for (Node* element : m_elements)
                Node::Children::destroyNode(element);
            if (m_root.m_children != nullptr)
                m_root.m_children->holdArena();
            m_arena->release();
        }
        JsonTreeBuilder(const JsonTreeBuilder&) = delete;
        JsonTreeBuilder& operator=(const JsonTreeBuilder&) = delete;

        bool tooDeep() const { return m_tooDeep; }

        // The parser's normal precision gives about one double in four that the writer printed back one step
        // off (its full precision gets numbers such as 0e-30 wrong), so fractions and exponents are read again
        // from the text: the number ends where the stream stands when the parser reports it.
        void readDoublesFrom(const rapidjson::MemoryStream& stream) { m_stream = &stream; }

        // null stores nothing, but an array element is still made for it.
        bool Null()
        {
            valueTarget();
            return true;
        }
        bool Bool(bool value) { return store(&Node::setAsBool, value); }
        bool Int(int value) { return store(&Node::setAsInt, value); }
        bool Uint(unsigned value)
        {
            if (value <= static_cast<unsigned>(INT_MAX))
                return store(&Node::setAsInt, static_cast<int>(value));
            return store(&Node::setAsUint, value);
        }
        bool Int64(int64_t value) { return store(&Node::setAsLong, static_cast<long long>(value)); }
        bool Uint64(uint64_t value)
        {
            if (value <= static_cast<uint64_t>(INT64_MAX))
                return store(&Node::setAsLong, static_cast<long long>(value));
            return store(&Node::setAsUlong, static_cast<unsigned long long>(value));
        }
        bool Double(double value) { return store(&Node::setAsDouble, exactDouble(value)); }
        // Not produced with the default parse flags.
        bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
        bool String(const char* text, rapidjson::SizeType length, bool)
        {
            if (Node* target = valueTarget())
            {
                target->assignString(text, length, length != 0 ? m_arena->allocateArray<char>(length) : nullptr);
                target->m_valueType = NODE_VALUE_TYPE_STRING;
                target->m_nature = NODE_NATURE_VALUE;
            }
            return true;
        }
        bool Key(const char* name, rapidjson::SizeType length, bool)
        {
            Frame& frame = m_stack.back();
            const qvMemory::StringView key(name, length);
            frame.node->m_nature = NODE_NATURE_OBJECT;
            frame.node->m_valueType = NODE_VALUE_TYPE_NONE;
            if (!frame.gathering)
            {
                m_pending = memberOf(*frame.node, key);
                return true;
            }
            m_pending = findGathered(frame, key);
            if (m_pending != nullptr)
                return true;
            if (m_members.size() - frame.start == kGatherLimit)
            {
                // A large object: hand what gathered to the node, whose index then finds the names.
                settleMembers(frame);
                frame.gathering = false;
                m_pending = memberOf(*frame.node, key);
                return true;
            }
            if (length > kLongestName)
                throw std::bad_alloc();
            char* copy = nullptr;
            if (length != 0)
            {
                copy = m_arena->allocateArray<char>(length);
                std::memcpy(copy, name, length);
            }
            m_pending = makeNode();
            // Filled field by field: a whole entry built aside and copied in stalls on its own stores.
            Node::Children::Member& member = m_members.emplace_back();
            member.name = copy;
            member.size = length;
            member.node = m_pending;
            return true;
        }
        bool StartObject() { return open(false); }
        bool EndObject(rapidjson::SizeType) { return close(); }
        bool StartArray() { return open(true); }
        bool EndArray(rapidjson::SizeType) { return close(); }

    private:
        static bool isNumberByte(char c)
        {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
        }

        // The double written at the stream's position, read exactly; the parser's value when it cannot be.
        double exactDouble(double parsed) const
        {
            if (m_stream == nullptr)
                return parsed;
            const char* end = m_stream->src_;
            const char* begin = end;
            while (begin > m_stream->begin_ && isNumberByte(begin[-1]))
                --begin;
            double exact = 0.0;
            const std::from_chars_result read = std::from_chars(begin, end, exact);
            return read.ec == std::errc() && read.ptr == end ? exact : parsed;
        }

        // Member names keep their size in 31 bits.
        static constexpr rapidjson::SizeType kLongestName = (1u << 31) - 1;

        // Objects gather at most this many members before the node's own index takes over.
        static constexpr size_t kGatherLimit = 16;

        struct Frame
        {
            Node* node;
            size_t start;
            bool array;
            // False for an object that already had members (a repeated name merging into it) or that
            // outgrew gathering: its members go straight into the node.
            bool gathering;
        };

        Node* findGathered(const Frame& frame, qvMemory::StringView key) const
        {
            for (size_t i = frame.start; i < m_members.size(); ++i)
            {
                if (m_members[i].isNamed(key))
                    return m_members[i].node;
            }
            return nullptr;
        }

        // The node the next value goes into; null for a scalar root, which stores nothing.
        Node* valueTarget()
        {
            if (m_stack.empty())
                return nullptr;
            Frame& top = m_stack.back();
            if (!top.array)
                return m_pending;
            top.node->m_nature = NODE_NATURE_ARRAY;
            top.node->m_valueType = NODE_VALUE_TYPE_NONE;
            m_elements.push_back(makeNode());
            return m_elements.back();
        }

        Node* makeNode()
        {
            Node* node = ::new (m_arena->allocateArray<Node>(1)) Node();
            node->m_flags = Node::kArenaNode;
            return node;
        }

        // The member of that exact name, made in the arena when absent.
        Node* memberOf(Node& node, qvMemory::StringView name)
        {
            Node::Children& children = childrenOf(node);
            Node* member = children.find(name);
            return member != nullptr ? member : children.insert(name, m_arena);
        }

        Node::Children& childrenOf(Node& node)
        {
            if (node.m_children == nullptr)
                node.m_children = Node::Children::make(m_arena);
            return *node.m_children;
        }

        template <class T>
        bool store(void (Node::*setter)(T), T value)
        {
            if (Node* target = valueTarget())
                (target->*setter)(value);
            return true;
        }

        bool open(bool array)
        {
            if (m_stack.size() >= kMaxDepth)
            {
                m_tooDeep = true;
                return false;
            }
            Node* target = m_stack.empty() ? &m_root : valueTarget();
            // The block, and the array its siblings needed, are made now beside the node rather than when it
            // closes behind all it holds: a later walk of the tree then reads node, block, entries and the
            // entries' nodes in the order they lie in memory.
            Node::Children& children = childrenOf(*target);
            const SiblingCount& siblings = siblingCount(array);
            if (siblings.repeats >= 2 && siblings.count <= kLargestGuess)
                children.reserve(*m_arena, array, siblings.count);
            const bool gathering = array || target->getMemberCount() == 0;
            m_stack.push_back(Frame{target, array ? m_elements.size() : m_members.size(), array, gathering});
            return true;
        }

        // Sizes of the objects, or arrays, last closed at one depth: files list many alike, and once two
        // in a row had the same size, the next one gets room for as many entries up front.
        struct SiblingCount
        {
            uint32_t count = 0;
            uint32_t repeats = 0;
        };
        static constexpr uint32_t kLargestGuess = 64;

        SiblingCount& siblingCount(bool array)
        {
            const size_t slot = m_stack.size() * 2 + (array ? 1 : 0);
            if (m_siblings.size() <= slot)
                m_siblings.resize(slot + 1);
            return m_siblings[slot];
        }

        void countSiblings(bool array, size_t count)
        {
            SiblingCount& siblings = siblingCount(array);
            if (siblings.count == count)
                ++siblings.repeats;
            else
            {
                siblings.count = static_cast<uint32_t>(count < UINT32_MAX ? count : UINT32_MAX);
                siblings.repeats = 1;
            }
        }

        void settleMembers(Frame& frame)
        {
            const size_t count = m_members.size() - frame.start;
            if (count != 0)
                childrenOf(*frame.node).adopt(*m_arena, m_members.data() + frame.start, static_cast<uint32_t>(count));
            m_members.resize(frame.start);
        }

        bool close()
        {
            Frame& frame = m_stack.back();
            if (frame.array)
            {
                const size_t count = m_elements.size() - frame.start;
                if (count != 0)
                    childrenOf(*frame.node).adopt(*m_arena, m_elements.data() + frame.start, static_cast<uint32_t>(count));
                m_elements.resize(frame.start);
            }
            else if (frame.gathering)
                settleMembers(frame);
            const bool array = frame.array;
            const size_t count = array ? frame.node->getArraySize() : frame.node->getMemberCount();
            m_stack.pop_back();
            countSiblings(array, count);
            return true;
        }

        Node& m_root;
        NodeArena* m_arena = nullptr;
        std::vector<Frame> m_stack;
        std::vector<Node::Children::Member> m_members;
        std::vector<Node*> m_elements;
        std::vector<SiblingCount> m_siblings;
        Node* m_pending = nullptr;
        const rapidjson::MemoryStream* m_stream = nullptr;
        bool m_tooDeep = false;
    };
}
