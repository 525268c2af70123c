#include <QuenvarDebug/Platform.h>

#include <windows.h>

namespace qvDebug
{
    namespace platform
    {
        uint32_t getProcessorArchitectureCode()
        {
            SYSTEM_INFO information = {};
            GetSystemInfo(&information);
            return information.wProcessorArchitecture;
        }
    }
}
