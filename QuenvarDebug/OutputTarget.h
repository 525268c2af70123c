#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>
#include <iosfwd>

namespace qvDebug
{
    // Where report text goes: the library's log manager (one message per write) or a file.
    class QV_DEBUG_API OutputTarget
    {
    public:
        enum TARGET_KIND : uint32_t
        {
            LOG_MANAGER = 0,
            FILE = 1
        };

        OutputTarget();
        ~OutputTarget();
        OutputTarget(const OutputTarget&) = delete;
        OutputTarget& operator=(const OutputTarget&) = delete;

        // Closes the file, if any.
        void setTargetLogManager();
        // Opens (truncating) the file at the path joined to the working folder, creating its folder; a file
        // already open is closed first.
        void setTargetFile(const qvMemory::StringView& path);
        // The bytes as they are: no separator, no line end.
        void write(const qvMemory::StringView& text);

        TARGET_KIND getTargetKind() const { return m_kind; }

    private:
        TARGET_KIND m_kind = LOG_MANAGER;
        std::ofstream* m_stream;
    };
}
