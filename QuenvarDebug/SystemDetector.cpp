#include <QuenvarDebug/SystemDetector.h>

#include <QuenvarDebug/Platform.h>

#include <cstring>
#include <string>

namespace qvDebug
{
    SYSTEM_LABEL SystemDetector::getSystemLabel() { return platform::getSystemLabel(); }

    SYSTEM_VERSION SystemDetector::getSystemVersion() { return decideVersion(platform::getMajorVersion()); }

    qvMemory::String SystemDetector::getSystemBuild() { return platform::getSystemBuild(); }

    SYSTEM_VERSION SystemDetector::decideVersion(uint32_t majorVersion)
    {
        return majorVersion == 10 ? WINDOWS_10 : OTHER_VERSION;
    }

    qvMemory::String SystemDetector::formatBuild(const char* buffer, uint32_t bufferSize, uint32_t byteCount,
                                                 bool read, uint32_t revision)
    {
        // Without a build text there is nothing to report, and a count outside the buffer is not trusted.
        if (!read || byteCount == 0 || byteCount > bufferSize)
            return qvMemory::String();
        // The count holds the NUL; a value stored without one still stops at the count.
        std::string text(buffer, byteCount - 1);
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        text += '.';
        text += std::to_string(revision);
        return qvMemory::String(text.data(), text.size());
    }
}
