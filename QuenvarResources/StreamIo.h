#pragma once

// Whole-stream reads and writes behind ResourceManager's loads and saves, apart from the file opening so
// that short reads and failed writes can be shown with any stream. Internal to the library.

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/StringView.h>

#include <istream>
#include <ostream>

namespace qvResources
{
    namespace detail
    {
        // The rest of the stream from its start, or empty (logged unless silent) when fewer bytes arrive
        // than the stream's length announced.
        qvMemory::Buffer readWholeStream(std::istream& stream, const qvMemory::StringView& path, bool silent);
        // Writes the bytes; false (logged unless silent) when the stream fails while writing.
        bool writeWholeStream(std::ostream& stream, const unsigned char* data, size_t size,
                              const qvMemory::StringView& path, bool silent);
        void logFailure(const char* prefix, const qvMemory::StringView& path, bool silent);
    }
}
