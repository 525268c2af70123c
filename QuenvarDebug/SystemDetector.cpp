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
        std::string text;
        if (read && byteCount > 0 && byteCount <= bufferSize)
        {
            // The count holds the NUL; a value stored without one still stops at the count.
            text.assign(buffer, byteCount - 1);
            const size_t nul = text.find('\0');
            if (nul != std::string::npos)
                text.resize(nul);
        }
        text += '.';
        text += std::to_string(revision);
        return qvMemory::String(text.data(), text.size());
    }
}
