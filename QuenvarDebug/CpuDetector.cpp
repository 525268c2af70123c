/*
 * Reads the processor's identity and SIMD support through the x86 cpuid instruction.
 * getCpuInformation and getSimdInformation collect the raw values, and the decide functions,
 * trimBrandText and brandLeafCount interpret them. Those helpers work on their arguments alone, so
 * they can be called with made-up register values on any machine.
 */
#include <QuenvarDebug/CpuDetector.h>

#include <QuenvarDebug/Platform.h>

#include <cpuid.h>

#include <cstring>
#include <string>
#include <thread>

namespace qvDebug
{
    namespace
    {
        struct CpuidResult
        {
            uint32_t eax = 0;
            uint32_t ebx = 0;
            uint32_t ecx = 0;
            uint32_t edx = 0;
        };

        // The sub-leaf matters for leaves such as 7, which read ecx as a second selector.
        CpuidResult cpuid(uint32_t leaf, uint32_t subLeaf)
        {
            CpuidResult result;
            __cpuid_count(leaf, subLeaf, result.eax, result.ebx, result.ecx, result.edx);
            return result;
        }

        // Only called while OSXSAVE is set: the instruction faults otherwise.
        uint32_t readXcr0()
        {
            uint32_t low = 0;
            uint32_t high = 0;
            // The 0 in ecx selects XCR0. The instruction also writes edx, so it is listed as an
            // output although the upper half is not returned.
            __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
            return low;
        }

        bool bit(uint32_t value, unsigned index) { return ((value >> index) & 1u) != 0; }

        // Writes four bytes, lowest first, so the target needs room for four.
        void appendLittleEndian(unsigned char* target, uint32_t value)
        {
            for (unsigned i = 0; i < 4; ++i)
                target[i] = static_cast<unsigned char>(value >> (8 * i));
        }

        constexpr uint32_t FIRST_BRAND_LEAF = 0x80000002u;
        constexpr uint32_t LAST_BRAND_LEAF = 0x80000004u;
        constexpr uint32_t OSXSAVE_BIT = 27;
        // SSE and AVX register state enabled by the system.
        constexpr uint32_t XCR0_AVX_STATE = 0x6u;
    }

    SimdInformation CpuDetector::decideSimdLevels(const SimdRegisters& registers)
    {
        SimdInformation result;
        const uint32_t ecx = registers.leaf1Ecx;
        const uint32_t edx = registers.leaf1Edx;
        // Tested from the newest level down, so the first bit found gives the highest level. With
        // none set, the result keeps its default.
        if (bit(ecx, 20))
            result.sseLevel = SSE4_2;
        else if (bit(ecx, 19))
            result.sseLevel = SSE4_1;
        else if (bit(ecx, 0))
            result.sseLevel = SSE3;
        else if (bit(edx, 26))
            result.sseLevel = SSE2;
        else if (bit(edx, 25))
            result.sseLevel = SSE;

        AVX_LEVEL candidate = NO_AVX;
        if (bit(registers.leaf7Ebx, 5))
            candidate = AVX2;
        else if (bit(ecx, 28))
            candidate = AVX;
        // The processor bit alone is not enough: the system must also save the wider registers.
        // Both mask bits are required, so an xcr0 of 0x7 passes and 0x3, with SSE state only, does
        // not.
        if (candidate != NO_AVX && bit(ecx, OSXSAVE_BIT) && (registers.xcr0 & XCR0_AVX_STATE) == XCR0_AVX_STATE)
            result.avxLevel = candidate;
        return result;
    }

    qvMemory::String CpuDetector::trimBrandText(const char* bytes, size_t size)
    {
        // Drops the zero and space padding at the end. Text made only of padding, or a size of 0,
        // gives an empty string, and leading spaces stay.
        while (size > 0 && (bytes[size - 1] == '\0' || bytes[size - 1] == ' '))
            --size;
        return qvMemory::String(bytes, size);
    }

    CPU_VENDOR CpuDetector::decideVendor(const qvMemory::StringView& name)
    {
        // The size is passed along, so the view needs no terminating zero.
        const std::string text(name.getData() != nullptr ? name.getData() : "", name.getSize());
        if (text.find("AMD") != std::string::npos)
            return AMD;
        if (text.find("Intel") != std::string::npos)
            return INTEL;
        return OTHER_VENDOR;
    }

    CPU_ARCHITECTURE CpuDetector::decideArchitecture(uint32_t systemCode)
    {
        switch (systemCode)
        {
        case 9:
            return X64;
        case 5:
            return ARM;
        case 12:
            return ARM64;
        default:
            return OTHER_ARCHITECTURE;
        }
    }

    uint32_t CpuDetector::brandLeafCount(uint32_t highestExtendedLeaf)
    {
        // Clamping comes first and the lower check precedes the subtraction, which would wrap for
        // smaller values. 0x80000008 gives 3 leaves, 0x80000003 gives 2 and 0x80000001 gives 0.
        if (highestExtendedLeaf > LAST_BRAND_LEAF)
            highestExtendedLeaf = LAST_BRAND_LEAF;
        if (highestExtendedLeaf < FIRST_BRAND_LEAF)
            return 0;
        return highestExtendedLeaf - FIRST_BRAND_LEAF + 1;
    }

    CpuInformation CpuDetector::getCpuInformation()
    {
        CpuInformation information;
        information.architecture = decideArchitecture(platform::getProcessorArchitectureCode());

        // Leaf 0x80000000 reports the highest extended leaf in eax, which tells how many brand
        // leaves may be read.
        const uint32_t leafCount = brandLeafCount(cpuid(0x80000000u, 0).eax);
        // Three leaves of 16 bytes fill this exactly, and brandLeafCount never returns more than
        // 3.
        unsigned char brand[48] = {};
        for (uint32_t i = 0; i < leafCount; ++i)
        {
            const CpuidResult leaf = cpuid(FIRST_BRAND_LEAF + i, 0);
            // The text runs through eax, ebx, ecx and edx in that order; leaf 1 of the loop fills
            // bytes 16 to 31.
            appendLittleEndian(brand + 16 * i, leaf.eax);
            appendLittleEndian(brand + 16 * i + 4, leaf.ebx);
            appendLittleEndian(brand + 16 * i + 8, leaf.ecx);
            appendLittleEndian(brand + 16 * i + 12, leaf.edx);
        }
        information.name = trimBrandText(reinterpret_cast<const char*>(brand), 16 * leafCount);
        // The vendor is searched for in the brand text, so the name must be set first. Without
        // brand leaves the name is empty and the vendor is OTHER_VENDOR.
        information.vendor = decideVendor(information.name);
        // The standard library may return 0 here when the count is not known.
        information.threadCount = std::thread::hardware_concurrency();
        return information;
    }

    SimdInformation CpuDetector::getSimdInformation()
    {
        const CpuidResult leaf1 = cpuid(1, 0);
        SimdRegisters registers;
        registers.leaf1Ecx = leaf1.ecx;
        registers.leaf1Edx = leaf1.edx;
        registers.leaf7Ebx = cpuid(7, 0).ebx;
        // When the bit is clear, xcr0 keeps its initial value, and decideSimdLevels refuses AVX on
        // the same bit without looking at it.
        if (bit(leaf1.ecx, OSXSAVE_BIT))
            registers.xcr0 = readXcr0();
        return decideSimdLevels(registers);
    }
}
