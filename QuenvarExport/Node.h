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
        Node() : m_value{} {}
        Node(const Node& other);
        Node(Node&& other) noexcept;
        ~Node();

        Node& operator=(const Node& other);
        Node& operator=(Node&& other) noexcept;

        // Nodes of a read tree live in its arena (see NodeArena); a node made with new is a heap block of the
        // export library's own, freed by it.
        static void* operator new(size_t size);
        static void operator delete(void* block) noexcept;

        NODE_NATURE getNodeNature() const { return static_cast<NODE_NATURE>(m_nature); }
        NODE_VALUE_TYPE getNodeValueType() const { return static_cast<NODE_VALUE_TYPE>(m_valueType); }
        bool isValueTypeNumber() const { return m_valueType >= NODE_VALUE_TYPE_INT; }

        // The node's string whatever the value type (empty when none was ever stored); valid until the
        // string changes or the node dies.
        qvMemory::StringView getValueAsString() const { return qvMemory::StringView(m_string, m_stringSize); }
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
        friend class JsonTreeWriter;

        // The member named exactly so (no path lookup), made when absent; the node becomes an object.
        // The reader adds the names of a file the same way: "a.b" or "" there is a literal name, never a path.
        Node* addMemberByName(qvMemory::StringView name);

        // Members, elements and the member index; made with the first member or element, so that a value
        // node stays small.
        struct Children;

        // Where this node's own pieces live (m_flags).
        enum : uint8_t
        {
            // The node sits in a read tree's arena: its parent destroys it in place instead of deleting it.
            kArenaNode = 1,
            // The string is a heap block of the node's own; otherwise it is in an arena, or there is none.
            kHeapString = 2
        };

        Node* findMember(qvMemory::StringView name) const;
        Node* segmentStep(qvMemory::StringView segment) const;
        // The node's block, made on the heap when absent (edits by hand; the reader makes its own).
        Children& children();
        // The string becomes a copy of the bytes, in the given storage of an arena, or else a heap block.
        void assignString(const char* text, size_t size, char* storage);
        void releaseString() noexcept;
        // Takes the other's string and children, leaving it with none; strings of an arena are copied,
        // since the arena may die before this node.
        void takeStorage(Node& other);
        void releaseStorage() noexcept;

        // Kept small: a file's tree is mostly value nodes, and their size is what reading a large file
        // costs in memory traffic.
        alignas(8) unsigned char m_value[8];
        void* m_userData = nullptr;
        // The string's bytes, not terminated; null when empty.
        char* m_string = nullptr;
        uint32_t m_stringSize = 0;
        uint8_t m_valueType = NODE_VALUE_TYPE_NONE;
        uint8_t m_nature = NODE_NATURE_UNSET;
        uint8_t m_flags = 0;
        Children* m_children = nullptr;
    };
}
