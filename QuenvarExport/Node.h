#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/NodeTypes.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarMemory/UniquePtr.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvExport
{
    // One node of a serialisation tree: unset, a scalar value, an object (named members) or an array
    // (ordered elements). Nature and value type alone say what the node is; the other storages are not
    // cleared when they change, so a node may keep members, elements or a string it no longer shows.
    //
    // Members are kept in the order they were added (that is the member order of getMemberKey(i),
    // getMemberValue(i) and the JSON writer); objects with more than a few members also keep a hash index
    // so that finding a name stays constant-time, and member access by index is direct. Elements grow
    // geometrically.
    class QV_EXPORT_API Node
    {
    public:
        Node();
        Node(const Node& other);
        Node(Node&& other) noexcept;
        ~Node();

        Node& operator=(const Node& other);
        Node& operator=(Node&& other) noexcept;

        // Nodes made while a file is read share slabs (see NodeArena); every node is freed the same way.
        static void* operator new(size_t size);
        static void operator delete(void* block) noexcept;

        NODE_NATURE getNodeNature() const { return m_nature; }
        NODE_VALUE_TYPE getNodeValueType() const { return m_valueType; }
        bool isValueTypeNumber() const { return m_valueType >= NODE_VALUE_TYPE_INT; }

        // The node's string whatever the value type (empty when none was ever stored); valid until the
        // string changes or the node dies.
        qvMemory::StringView getValueAsString() const { return qvMemory::StringView(m_string.data(), m_string.size()); }
        // The stored boolean, without a test of the value type.
        bool getValueAsBool() const { return m_value[0] != 0; }
        // The stored number converted to the asked kind; 0 for none, bool and string.
        int getValueAsInt() const;
        unsigned int getValueAsUint() const;
        long long getValueAsLong() const;
        unsigned long long getValueAsUlong() const;
        float getValueAsFloat() const;
        double getValueAsDouble() const;

        unsigned int getMemberCount() const;
        // Name of the i-th member in member order; empty when i is not below the count.
        qvMemory::StringView getMemberKey(unsigned int i) const;
        // The i-th member in member order, or null.
        Node* getMemberValue(unsigned int i) const;
        // The node at a dotted member path such as "textures[2].name", or null. The empty path (or dots
        // only) gives this node itself.
        Node* getMemberValue(qvMemory::StringView path) const;
        Node* getMemberValue(qvMemory::StringView path, NODE_VALUE_TYPE type) const;
        Node* getMemberValue(qvMemory::StringView path, NODE_NATURE nature) const;
        bool hasChild(qvMemory::StringView path, NODE_VALUE_TYPE type) const;
        bool hasChild(qvMemory::StringView path, NODE_NATURE nature) const;

        unsigned int getArraySize() const;
        Node* getArrayElement(unsigned int i) const;
        Node* getArrayElement(unsigned int i, NODE_VALUE_TYPE type) const;
        Node* getArrayElement(unsigned int i, NODE_NATURE nature) const;

        void* getUserData() const { return m_userData; }
        void setUserData(void* data) { m_userData = data; }

        // Each setter writes only its own bytes of the value storage and makes the node a value node.
        void setAsString(const qvMemory::StringView& text);
        void setAsBool(bool value);
        void setAsInt(int value);
        void setAsUint(unsigned int value);
        void setAsLong(long long value);
        void setAsUlong(unsigned long long value);
        void setAsFloat(float value);
        void setAsDouble(double value);

        // The node at the key when the key, read as a path, finds one (nothing changes then); otherwise
        // the member named exactly by the key, made when absent, and the node becomes an object. Never null.
        Node* addMember(qvMemory::StringView key);
        // Destroys the member named exactly by the key, if any; nature and value type stay.
        void deleteMember(qvMemory::StringView key);
        // Appends a new unset element; the node becomes an array.
        Node* addElement();
        // Makes the node an array as it stands, so that an array with no element can be written.
        void setAsArray();

    private:
        friend class JsonTreeBuilder;

        // The member named exactly so (no path lookup), made when absent; the node becomes an object.
        // Names read from a file go this way: "a.b" or "" there is a literal name, never a path.
        Node* addMemberByName(qvMemory::StringView name);

        // Members, elements and the member index; made with the first member or element, so that a value
        // node stays small.
        struct Children;

        Node* findMember(qvMemory::StringView name) const;
        Node* segmentStep(qvMemory::StringView segment) const;
        Children& children();

        // Kept small: a file's tree is mostly value nodes, and their size is what reading a large file
        // costs in memory traffic.
        alignas(8) unsigned char m_value[8];
        NODE_VALUE_TYPE m_valueType = NODE_VALUE_TYPE_NONE;
        NODE_NATURE m_nature = NODE_NATURE_UNSET;
        std::string m_string;
        qvMemory::UniquePtr<Children> m_children;
        void* m_userData = nullptr;
    };
}
