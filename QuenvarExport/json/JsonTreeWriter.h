#pragma once

// Private to the export library: includes RapidJSON.

#include <QuenvarExport/Node.h>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

namespace qvExport
{
    // Feeds a tree to RapidJSON's pretty writer (default settings: four-space indent, every member and
    // element on its own line). Only nature and value type decide what is written.
    class JsonTreeWriter
    {
    public:
        using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

        explicit JsonTreeWriter(Writer& writer) : m_writer(writer) {}

        void write(const Node& node)
        {
            switch (node.getNodeNature())
            {
                case NODE_NATURE_VALUE: writeValue(node); break;
                case NODE_NATURE_OBJECT:
                {
                    m_writer.StartObject();
                    const unsigned int count = node.getMemberCount();
                    for (unsigned int i = 0; i < count; ++i)
                    {
                        const qvMemory::StringView name = node.getMemberKey(i);
                        m_writer.Key(textOf(name), sizeOf(name), true);
                        write(*node.getMemberValue(i));
                    }
                    m_writer.EndObject();
                    break;
                }
                case NODE_NATURE_ARRAY:
                {
                    m_writer.StartArray();
                    const unsigned int count = node.getArraySize();
                    for (unsigned int i = 0; i < count; ++i)
                        write(*node.getArrayElement(i));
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
                case NODE_VALUE_TYPE_INT: m_writer.Int(node.getValueAsInt()); break;
                case NODE_VALUE_TYPE_UINT: m_writer.Uint(node.getValueAsUint()); break;
                case NODE_VALUE_TYPE_LONG: m_writer.Int64(node.getValueAsLong()); break;
                case NODE_VALUE_TYPE_ULONG: m_writer.Uint64(node.getValueAsUlong()); break;
                case NODE_VALUE_TYPE_FLOAT:
                case NODE_VALUE_TYPE_DOUBLE: writeDouble(node.getValueAsDouble()); break;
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
