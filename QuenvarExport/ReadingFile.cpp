#include <QuenvarExport/ReadingFile.h>

namespace qvExport
{
    namespace
    {
        // The innermost scope of this thread's reads; the scopes hold their paths. Only a pointer is kept per
        // thread: where thread-local storage is emulated (MinGW), a thread's end frees that storage before it
        // runs the destructors of thread-local objects, so one owning memory would free what is no longer its.
        thread_local const ReadingFile* t_innermost = nullptr;
    }

    ReadingFile::ReadingFile(const qvMemory::StringView& path) : _path(path), _outer(t_innermost) { t_innermost = this; }

    ReadingFile::~ReadingFile() { t_innermost = _outer; }

    qvMemory::StringView ReadingFile::current() { return t_innermost == nullptr ? qvMemory::StringView() : qvMemory::StringView(t_innermost->_path); }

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
