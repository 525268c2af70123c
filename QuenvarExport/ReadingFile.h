#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvExport
{
    // The file whose text the declaration readers of this thread are reading, so that the lines reporting
    // what in a file was refused can name it without every reader passing it down. Held for the scope of
    // one file's read; scopes nest, and an inner file gives way to the outer one when it ends.
    class QV_EXPORT_API ReadingFile
    {
    public:
        explicit ReadingFile(const qvMemory::StringView& path);
        ~ReadingFile();
        ReadingFile(const ReadingFile&) = delete;
        ReadingFile& operator=(const ReadingFile&) = delete;

        // Empty outside any file's read.
        static qvMemory::StringView current();

    private:
        qvMemory::String _path;
        const ReadingFile* _outer;
    };

    // "<file> : " for the file being read, or nothing outside a file's read.
    QV_EXPORT_API qvMemory::String readingFilePrefix();

    // The line for a member present with another type than the reader takes: the file, the entry (its
    // "name" when it has one), the key and what was expected.
    QV_EXPORT_API qvMemory::String refusedMemberText(const Node& entry, const qvMemory::StringView& key, const char* expected);
}
