/*
 * Two rules for completing a declaration path, differing in which occurrence of the extension
 * counts.
 */
#include <qvEditor/resourcePanels/DeclarationExtension.h>

#include <string>

namespace qvEditor
{
    qvMemory::String withDeclarationExtension(const qvMemory::StringView& path, const char* extension)
    {
        const std::string text(path.getData() != nullptr ? path.getData() : "", path.getSize());
        const std::string ending(extension);
        // Only the first occurrence is tested: in "a.qvpr.qvpr" it ends at 6, not 11, so a third
        // extension is added.
        const size_t first = text.find(ending);
        if (first != std::string::npos && first + ending.size() == text.size())
            return qvMemory::String(path);
        return qvMemory::String(path) + extension;
    }

    qvMemory::String withExtensionAtEnd(const qvMemory::StringView& path, const char* extension)
    {
        const qvMemory::StringView ending(extension);
        // The size test must come first, or the subtraction would point before the path's start.
        if (path.getSize() >= ending.getSize() &&
            qvMemory::StringView(path.end() - ending.getSize(), ending.getSize()) == ending)
            return qvMemory::String(path);
        return qvMemory::String(path) + extension;
    }
}
