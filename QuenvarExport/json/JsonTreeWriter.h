#pragma once

// Private to the export library: includes RapidJSON.

#include <QuenvarExport/Node.h>
#include <QuenvarExport/NodeChildren.h>
#include <QuenvarMemory/DllExport.h>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qvExport
{
    // Feeds a tree to RapidJSON's pretty writer (default settings: four-space indent, every member and
    // element on its own line). Only nature and value type decide what is written.
    class QV_DLL_LOCAL JsonTreeWriter
    {
    public:
        using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

        explicit JsonTreeWriter(Writer& writer) : m_writer(writer) {}

        // Members and elements are taken straight from the node's block: the writer visits every node of
        // the tree, so no access goes through a bounds-checked call.
        void write(const Node& node)
        {
            switch (node.getNodeNature())
            {
                case NODE_NATURE_VALUE: writeValue(node); break;
                case NODE_NATURE_OBJECT:
                {
                    m_writer.StartObject();
                    if (const Node::Children* children = node.m_children)
                    {
                        for (uint32_t i = 0; i < children->memberCount; ++i)
                        {
                            const Node::Children::Member& member = children->members[i];
                            m_writer.Key(member.size != 0 ? member.name : "", member.size, true);
                            write(*member.node);
                        }
                    }
                    m_writer.EndObject();
                    break;
                }
                case NODE_NATURE_ARRAY:
                {
                    m_writer.StartArray();
                    if (const Node::Children* children = node.m_children)
                    {
                        for (uint32_t i = 0; i < children->elementCount; ++i)
                            write(*children->elements[i]);
                    }
                    m_writer.EndArray();
                    break;
                }
                default: m_writer.Null(); break;
            }
        }

    private:
        // Strings keep their full length: a NUL byte is written as an escape rather than ending the text.
        static const char* textOf(qvMemory::StringView text) { return text.empty() ? "" : text.getData(); }
        static rapidjson::SizeType sizeOf(qvMemory::StringView text)
        {
            return static_cast<rapidjson::SizeType>(text.getSize());
        }

        // The value as its own kind stored it.
        template <class T>
        static T stored(const Node& node)
        {
            T value;
            std::memcpy(&value, node.m_value, sizeof(T));
            return value;
        }

        void writeValue(const Node& node)
        {
            switch (node.getNodeValueType())
            {
                case NODE_VALUE_TYPE_BOOL: m_writer.Bool(node.getValueAsBool()); break;
                case NODE_VALUE_TYPE_STRING:
                {
                    const qvMemory::StringView text = node.getValueAsString();
                    m_writer.String(textOf(text), sizeOf(text), true);
                    break;
                }
                case NODE_VALUE_TYPE_INT: m_writer.Int(stored<int32_t>(node)); break;
                case NODE_VALUE_TYPE_UINT: m_writer.Uint(stored<uint32_t>(node)); break;
                case NODE_VALUE_TYPE_LONG: m_writer.Int64(stored<int64_t>(node)); break;
                case NODE_VALUE_TYPE_ULONG: m_writer.Uint64(stored<uint64_t>(node)); break;
                case NODE_VALUE_TYPE_FLOAT: writeDouble(stored<float>(node)); break;
                case NODE_VALUE_TYPE_DOUBLE: writeDouble(stored<double>(node)); break;
                default: m_writer.Null(); break;
            }
        }

        // JSON has no NaN or infinity: such a value is written as null so that the text stays valid.
        void writeDouble(double value)
        {
            if (std::isfinite(value))
                m_writer.Double(value);
            else
                m_writer.Null();
        }

        Writer& m_writer;
    };
}
