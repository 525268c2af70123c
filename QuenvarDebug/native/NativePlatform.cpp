#include <QuenvarDebug/Platform.h>

#include <sys/utsname.h>

#include <cstring>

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
    }
}
