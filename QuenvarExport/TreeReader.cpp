/*
 * Keeps a list of bindings, each pairing a path with a variable, and copies values from a tree
 * into them. The add methods pick the binding type from the target's type. A fill then looks up
 * each path from the given node and lets the binding read what was found.
 */
#include <QuenvarExport/TreeReader.h>

#include <utility>

namespace qvExport
{
    TreeReaderEntry::TreeReaderEntry(qvMemory::StringView path)
    : m_path(path)
    {
    }

    TreeReaderEntry::TreeReaderEntry(const TreeReaderEntry& other) = default;
    TreeReaderEntry& TreeReaderEntry::operator=(const TreeReaderEntry& other) = default;
    TreeReaderEntry::~TreeReaderEntry() = default;

    TreeReader::TreeReader(TreeReader&& other) noexcept
    : m_entries(std::move(other.m_entries))
    {
    }

    TreeReader& TreeReader::operator=(TreeReader&& other) noexcept
    {
        m_entries = std::move(other.m_entries);
        return *this;
    }

    TreeReader::~TreeReader() = default;

    template <class T>
    void TreeReader::add(T& target, qvMemory::StringView path)
    {
        // The binding keeps a pointer to the target, so moving the reader does not change which
        // variables it writes to.
        m_entries.append(qvMemory::UniquePtr<TreeReaderEntry>(new TreeReaderEntryType<T>(target, path)));
    }

    void TreeReader::addBool(bool& target, qvMemory::StringView path) { add(target, path); }
    void TreeReader::addInt(int& target, qvMemory::StringView path) { add(target, path); }
    void TreeReader::addUint(unsigned int& target, qvMemory::StringView path) { add(target, path); }
    void TreeReader::addFloat(float& target, qvMemory::StringView path) { add(target, path); }
    void TreeReader::addString(qvMemory::String& target, qvMemory::StringView path) { add(target, path); }

    void TreeReader::fill(Node* node)
    {
        if (node == nullptr)
            return;
        // A path that is empty or only dots finds the given node itself. When two bindings share a
        // variable, the later one that finds a node wins.
        for (qvMemory::UniquePtr<TreeReaderEntry>& entry : m_entries)
            entry->fillFromNode(node->getMemberValue(entry->getPath()));
    }
}
