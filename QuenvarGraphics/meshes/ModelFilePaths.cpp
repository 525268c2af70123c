/*
 * Purely textual checks on the paths that a model file gives for its other files. A reference is
 * walked segment by segment with a running folder depth that must not fall below zero, and
 * acceptReference turns that verdict into a log line for the reader.
 */
#include <QuenvarGraphics/meshes/ModelFilePaths.h>

#include <QuenvarGraphics/LogManager.h>

namespace qvGraphics
{
    namespace
    {
        bool isSeparator(char c) { return c == '/' || c == '\\'; }
    }

    qvMemory::String ModelFilePaths::joinableFolder(const qvMemory::StringView& folder)
    {
        qvMemory::String joined(folder);
        // An empty folder stays empty: a lone '/' would turn the references joined to it into
        // paths from the root.
        if (!folder.empty() && !isSeparator(folder.back()))
            joined += '/';
        return joined;
    }

    bool ModelFilePaths::staysInsideFolder(const qvMemory::StringView& reference)
    {
        if (reference.empty() || isSeparator(reference[0]))
            return false;
        int depth = 0;
        size_t start = 0;
        // Runs one step past the last character, so that the final segment, which no separator
        // closes, is judged too; otherwise a bare ".." would pass.
        for (size_t i = 0; i <= reference.getSize(); ++i)
        {
            if (i < reference.getSize())
            {
                const char c = reference[i];
                // A colon starts a drive ("C:") or a scheme ("file:", "data:"); neither names a file here.
                if (c == ':' || c == '\0')
                    return false;
                if (!isSeparator(c))
                    continue;
            }
            const size_t length = i - start;
            // "a/../b" goes through depths 1, 0, 1 and is accepted; "a/../../b" reaches -1 and is
            // refused. Empty and "." segments leave the depth alone.
            if (length == 2 && reference[start] == '.' && reference[start + 1] == '.')
            {
                if (--depth < 0)
                    return false;
            }
            else if (length != 0 && !(length == 1 && reference[start] == '.'))
                ++depth;
            start = i + 1;
        }
        return true;
    }

    bool ModelFilePaths::acceptReference(const char* what, const qvMemory::StringView& reference, const char* source)
    {
        if (staysInsideFolder(reference))
            return true;
        LogManager::getInstanceRef().log(qvMemory::StringView(what) + " \"" + reference +
                                             "\" names no file inside the model's folder. Ignored.",
                                         qvMemory::StringView(source));
        return false;
    }
}
