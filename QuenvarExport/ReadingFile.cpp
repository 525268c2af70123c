#include <QuenvarExport/ReadingFile.h>

namespace qvExport
{
    namespace
    {
        qvMemory::String& currentPath()
        {
            thread_local qvMemory::String path;
            return path;
        }
    }

    ReadingFile::ReadingFile(const qvMemory::StringView& path) : _previous(currentPath())
    {
        currentPath() = qvMemory::String(path);
    }

    ReadingFile::~ReadingFile() { currentPath() = _previous; }

    qvMemory::StringView ReadingFile::current() { return currentPath(); }

    qvMemory::String readingFilePrefix()
    {
        const qvMemory::StringView path = ReadingFile::current();
        return path.getSize() == 0 ? qvMemory::String() : qvMemory::String(path) + " : ";
    }

    qvMemory::String refusedMemberText(const Node& entry, const qvMemory::StringView& key, const char* expected)
    {
        qvMemory::String text = readingFilePrefix();
        const Node* name = entry.getNodeNature() == NODE_NATURE_OBJECT ? entry.getMemberValue("name", NODE_VALUE_TYPE_STRING) : nullptr;
        if (name != nullptr)
            text += qvMemory::String("entry '") + name->getValueAsString() + "', ";
        return text + "key '" + key + "' is not " + expected + ". The key is ignored.";
    }
}
