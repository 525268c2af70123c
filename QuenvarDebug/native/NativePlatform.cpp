#include <QuenvarDebug/Platform.h>

#include <sys/utsname.h>

#include <cstring>
#include <string>

namespace qvDebug
{
    namespace platform
    {
        uint32_t getProcessorArchitectureCode()
        {
            utsname names = {};
            if (uname(&names) != 0)
                return 0xFFFFu;
            // Translated into the Windows numbering that the detector maps.
            if (std::strcmp(names.machine, "x86_64") == 0)
                return 9;
            if (std::strcmp(names.machine, "aarch64") == 0)
                return 12;
            if (std::strncmp(names.machine, "arm", 3) == 0)
                return 5;
            return 0xFFFFu;
        }

        SYSTEM_LABEL getSystemLabel() { return OTHER_SYSTEM; }

        // There is no Windows version to report.
        uint32_t getMajorVersion() { return 0; }

        // The kernel's name and release: what the native system can tell.
        qvMemory::String getSystemBuild()
        {
            utsname names = {};
            if (uname(&names) != 0)
                return qvMemory::String();
            const std::string text = std::string(names.sysname) + " " + names.release;
            return qvMemory::String(text.data(), text.size());
        }

        // No stack capture natively: failures carry no levels.
        qvMemory::BufferCast<TestStackLevel> captureStack() { return qvMemory::BufferCast<TestStackLevel>(); }

        void initialiseSymbols() {}

        void cleanupSymbols() {}
    }
}
