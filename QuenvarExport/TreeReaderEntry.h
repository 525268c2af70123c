#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvExport
{
    // One binding of a tree reader: a member path and what to do with the node found there.
    class QV_EXPORT_API TreeReaderEntry
    {
    public:
        explicit TreeReaderEntry(qvMemory::StringView path);
        TreeReaderEntry(const TreeReaderEntry& other);
        TreeReaderEntry& operator=(const TreeReaderEntry& other);
        virtual ~TreeReaderEntry();

        // Copies the node's value into the bound variable; a null node (nothing at the path) changes nothing.
        virtual void fillFromNode(Node* node) = 0;

        qvMemory::StringView getPath() const { return qvMemory::StringView(m_path); }

    private:
        qvMemory::String m_path;
    };

    // How a found node is read into each bound type: as the node's getters give it, with no test of the
    // value type (a number getter gives 0 for a node without a number).
    inline void readNodeInto(const Node& node, bool& target) { target = node.getValueAsBool(); }
    inline void readNodeInto(const Node& node, int& target) { target = node.getValueAsInt(); }
    inline void readNodeInto(const Node& node, unsigned int& target) { target = node.getValueAsUint(); }
    inline void readNodeInto(const Node& node, float& target) { target = node.getValueAsFloat(); }
    inline void readNodeInto(const Node& node, qvMemory::String& target) { target = node.getValueAsString(); }

    // Binding of a variable of type T (bool, int, unsigned int, float or qvMemory::String), not owned.
    template <class T>
    class TreeReaderEntryType : public TreeReaderEntry
    {
    public:
        TreeReaderEntryType(T& target, qvMemory::StringView path)
        : TreeReaderEntry(path)
        , m_target(&target)
        {
        }

        void fillFromNode(Node* node) override
        {
            if (node != nullptr)
                readNodeInto(*node, *m_target);
        }

    private:
        T* m_target;
    };
}
