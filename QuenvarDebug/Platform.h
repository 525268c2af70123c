#pragma once

// The library's one seam to the operating system: winApi/ implements it over Win32, native/ with what the
// native system can tell. Internal to the library; not exported.

#include <QuenvarDebug/SystemDetector.h>
#include <QuenvarDebug/TestStackLevel.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    namespace platform
    {
        // The system's processor architecture code, in the Windows numbering (9 AMD64, 5 ARM, 12 ARM64).
        uint32_t getProcessorArchitectureCode();

        SYSTEM_LABEL getSystemLabel();
        // The system's major version number, 0 when it cannot be read.
        uint32_t getMajorVersion();
        qvMemory::String getSystemBuild();

        // The calling thread's stack, innermost level first, named through the symbol handler when it is set
        // up. Natively no level is captured.
        qvMemory::BufferCast<TestStackLevel> captureStack();
        // Process-wide symbol handler, set up for the length of a run.
        void initialiseSymbols();
        void cleanupSymbols();
    }
}
