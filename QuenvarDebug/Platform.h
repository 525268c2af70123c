#pragma once

// The library's one seam to the operating system: winApi/ implements it over Win32, native/ with what the
// native system can tell. Internal to the library; not exported.

#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    namespace platform
    {
        // The system's processor architecture code, in the Windows numbering (9 AMD64, 5 ARM, 12 ARM64).
        uint32_t getProcessorArchitectureCode();
    }
}
