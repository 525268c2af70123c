#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    // Paths of the files that a model file refers to (buffers, images, textures).
    class ModelFilePaths
    {
    public:
        // The folder followed by '/', unless it is empty or already ends in a separator.
        static qvMemory::String joinableFolder(const qvMemory::StringView& folder);
        // True when the reference names a file inside the model's folder: relative, without a drive or a
        // scheme, and with no ".." step that leaves the folder. A model file can thus never make the reader
        // open a file elsewhere.
        static bool staysInsideFolder(const qvMemory::StringView& reference);
        // staysInsideFolder, with the reader's log line when it does not: "<what> "<reference>" names no
        // file inside the model's folder. Ignored." under the reader's source name.
        static bool acceptReference(const char* what, const qvMemory::StringView& reference, const char* source);
    };
}
