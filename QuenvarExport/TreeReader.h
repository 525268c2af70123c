#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Node.h>
#include <QuenvarExport/TreeReaderEntry.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarMemory/UniquePtr.h>

namespace qvExport
{
    // Binds variables to member paths once, then copies the values of any tree into them in one call.
    // The bound variables must outlive every later fill.
    class QV_EXPORT_API TreeReader
    {
    public:
        TreeReader() = default;
        TreeReader(TreeReader&& other) noexcept;
        TreeReader& operator=(TreeReader&& other) noexcept;
        TreeReader(const TreeReader&) = delete;
        TreeReader& operator=(const TreeReader&) = delete;
        ~TreeReader();

        void addBool(bool& target, qvMemory::StringView path);
        void addInt(int& target, qvMemory::StringView path);
        void addUint(unsigned int& target, qvMemory::StringView path);
        void addFloat(float& target, qvMemory::StringView path);
        void addString(qvMemory::String& target, qvMemory::StringView path);

        // For each binding in the order of adding, the node at its path is handed to it. A null node
        // changes nothing; a path that finds nothing leaves its variable as it was.
        void fill(Node* node);

    private:
        template <class T>
        void add(T& target, qvMemory::StringView path);

        qvMemory::BufferCast<qvMemory::UniquePtr<TreeReaderEntry>> m_entries;
    };
}
