#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    enum SYSTEM_LABEL : uint32_t
    {
        // Only the native build reports it: the library's own system is Windows.
        OTHER_SYSTEM = 0,
        WINDOWS = 1
    };

    enum SYSTEM_VERSION : uint32_t
    {
        OTHER_VERSION = 0,
        WINDOWS_10 = 1
    };

    // Asks the system again on every call; keeps nothing.
    class QV_DEBUG_API SystemDetector
    {
    public:
        SystemDetector() = default;
        SystemDetector(const SystemDetector&) = default;
        SystemDetector& operator=(const SystemDetector&) { return *this; }
        SystemDetector& operator=(SystemDetector&&) { return *this; }

        static SYSTEM_LABEL getSystemLabel();
        static SYSTEM_VERSION getSystemVersion();
        // "build.revision", for instance 19045.3448.
        static qvMemory::String getSystemBuild();

        // Windows 11 reports major version 10 as well.
        static SYSTEM_VERSION decideVersion(uint32_t majorVersion);
        // The build text from a registry string read into a buffer of bufferSize bytes: byteCount is what the
        // read reported, terminating NUL included, and the revision follows after ".". A failed read (read
        // false), a count of 0 or one beyond the buffer gives an empty text.
        static qvMemory::String formatBuild(const char* buffer, uint32_t bufferSize, uint32_t byteCount, bool read,
                                            uint32_t revision);
    };
}
