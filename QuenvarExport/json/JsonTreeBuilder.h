#pragma once

// Private to the export library: includes RapidJSON.

#include <QuenvarExport/Node.h>

#include <rapidjson/reader.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace qvExport
{
    // Reading events of RapidJSON's parser, turned into nodes as they come: no document is built beside
    // the tree. A member goes into the node named exactly by its name (a name met twice names the same
    // node, so later scalars replace, objects merge and arrays append); an element into a new element.
    // Empty objects, empty arrays and null leave their node as it was; a scalar root stores nothing.
    class JsonTreeBuilder
    {
    public:
        // Deeper documents are refused: the parser and every walk of a tree recurse once per level.
        static constexpr size_t kMaxDepth = 512;

        explicit JsonTreeBuilder(Node& root) : m_root(root) {}

        bool tooDeep() const { return m_tooDeep; }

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
        bool Double(double value) { return store(&Node::setAsDouble, value); }
        // Not produced with the default parse flags.
        bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
        bool String(const char* text, rapidjson::SizeType length, bool)
        {
            if (Node* target = valueTarget())
                target->setAsString(qvMemory::StringView(text, length));
            return true;
        }
        bool Key(const char* name, rapidjson::SizeType length, bool)
        {
            m_pending = m_stack.back().node->addMemberByName(qvMemory::StringView(name, length));
            return true;
        }
        bool StartObject() { return open(false); }
        bool EndObject(rapidjson::SizeType) { return close(); }
        bool StartArray() { return open(true); }
        bool EndArray(rapidjson::SizeType) { return close(); }

    private:
        struct Frame
        {
            Node* node;
            bool array;
        };

        // The node the next value goes into; null for a scalar root, which stores nothing.
        Node* valueTarget()
        {
            if (m_stack.empty())
                return nullptr;
            const Frame& top = m_stack.back();
            return top.array ? top.node->addElement() : m_pending;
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
            m_stack.push_back(Frame{target, array});
            return true;
        }

        bool close()
        {
            m_stack.pop_back();
            return true;
        }

        Node& m_root;
        std::vector<Frame> m_stack;
        Node* m_pending = nullptr;
        bool m_tooDeep = false;
    };
}
