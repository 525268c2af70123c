#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvDebug
{
    enum CPU_VENDOR : uint32_t
    {
        OTHER_VENDOR = 0,
        AMD = 1,
        INTEL = 2
    };

    enum CPU_ARCHITECTURE : uint32_t
    {
        // Every architecture not listed, 32-bit x86 included.
        OTHER_ARCHITECTURE = 0,
        X64 = 1,
        ARM = 2,
        ARM64 = 3
    };

    enum SSE_LEVEL : uint32_t
    {
        NO_SSE = 0,
        SSE = 1,
        SSE2 = 2,
        SSE3 = 3,
        SSE4_1 = 4,
        SSE4_2 = 5
    };

    enum AVX_LEVEL : uint32_t
    {
        NO_AVX = 0,
        AVX = 1,
        AVX2 = 2
    };

    struct CpuInformation
    {
        qvMemory::String name;
        CPU_VENDOR vendor = OTHER_VENDOR;
        CPU_ARCHITECTURE architecture = OTHER_ARCHITECTURE;
        uint32_t threadCount = 0;
    };

    // The image library reads these two levels in this layout.
    struct SimdInformation
    {
        SSE_LEVEL sseLevel = NO_SSE;
        AVX_LEVEL avxLevel = NO_AVX;
    };

    // Register values of the CPUID leaves the SIMD decision reads.
    struct SimdRegisters
    {
        uint32_t leaf1Ecx = 0;
        uint32_t leaf1Edx = 0;
        uint32_t leaf7Ebx = 0;
        // Extended control register 0; only meaningful when leaf 1's OSXSAVE bit is set.
        uint32_t xcr0 = 0;
    };

    // Asks the processor and the system again on every call; keeps nothing.
    class QV_DEBUG_API CpuDetector
    {
    public:
        CpuDetector() = default;
        CpuDetector(const CpuDetector&) = default;
        CpuDetector& operator=(const CpuDetector&) { return *this; }
        CpuDetector& operator=(CpuDetector&&) { return *this; }

        static CpuInformation getCpuInformation();
        static SimdInformation getSimdInformation();

        // The decisions, apart from the instructions that feed them, so that any register set can be checked.
        static SimdInformation decideSimdLevels(const SimdRegisters& registers);
        // Brand text from the bytes of the extended leaves: NUL and space bytes trimmed from the end only.
        static qvMemory::String trimBrandText(const char* bytes, size_t size);
        static CPU_VENDOR decideVendor(const qvMemory::StringView& name);
        // Maps the system's processor architecture code (9 AMD64, 5 ARM, 12 ARM64).
        static CPU_ARCHITECTURE decideArchitecture(uint32_t systemCode);
        // Number of extended brand leaves to read for a highest extended leaf, at most three.
        static uint32_t brandLeafCount(uint32_t highestExtendedLeaf);
    };
}
