/*
 * Checks the processor detection in two ways. Tables of made-up register values, brand texts and
 * codes go through the deciding functions, which need no particular hardware, and live queries are
 * checked for plausible, consistent answers. The live checks expect an x86-64 machine. The tables
 * use EXPECT macros, so a failing row does not stop the rows after it.
 */
#include <QuenvarDebug/CpuDetector.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

using namespace qvDebug;

namespace
{
    constexpr uint32_t B(unsigned index) { return 1u << index; }
    constexpr uint32_t OSXSAVE = B(27);
    // Bits 1 and 2 together: the system has enabled both the SSE and the AVX register state. The
    // rows with 0x2 and 0x4 have just one of them and must give NO_AVX.
    constexpr uint32_t AVX_STATE = 0x6;

    struct SimdCase
    {
        // Printed with a failed expectation to tell which row it was.
        const char* what;
        SimdRegisters registers;
        SSE_LEVEL sse;
        AVX_LEVEL avx;
    };
}

// The highest feature bit decides without the lower ones: bit 20 alone gives SSE4_2. AVX levels
// also need OSXSAVE and both state bits, yet AVX2 does not need the AVX bit.
TEST(CpuDetector, SimdLevelsFollowTheHighestTestThatHolds)
{
    const SimdCase cases[] = {
        {"nothing", {0, 0, 0, 0}, NO_SSE, NO_AVX},
        {"sse only", {0, B(25), 0, 0}, SSE, NO_AVX},
        {"sse2", {0, B(25) | B(26), 0, 0}, SSE2, NO_AVX},
        {"sse3", {B(0), B(26), 0, 0}, SSE3, NO_AVX},
        // SSSE3 (bit 9) has no level of its own.
        {"ssse3 without sse4.1", {B(0) | B(9), B(26), 0, 0}, SSE3, NO_AVX},
        {"sse4.1", {B(19) | B(0), 0, 0, 0}, SSE4_1, NO_AVX},
        {"sse4.2 alone", {B(20), 0, 0, 0}, SSE4_2, NO_AVX},
        {"avx enabled", {B(20) | B(28) | OSXSAVE, 0, 0, AVX_STATE}, SSE4_2, AVX},
        {"avx2 enabled", {B(20) | B(28) | OSXSAVE, 0, B(5), AVX_STATE | 1}, SSE4_2, AVX2},
        {"avx2 without avx bit", {B(20) | OSXSAVE, 0, B(5), AVX_STATE}, SSE4_2, AVX2},
        {"avx2 with OSXSAVE clear", {B(20) | B(28), 0, B(5), AVX_STATE}, SSE4_2, NO_AVX},
        {"avx2, AVX state disabled", {B(20) | B(28) | OSXSAVE, 0, B(5), 0x2}, SSE4_2, NO_AVX},
        {"avx, SSE state disabled", {B(20) | B(28) | OSXSAVE, 0, 0, 0x4}, SSE4_2, NO_AVX},
        {"OSXSAVE without avx", {B(20) | OSXSAVE, 0, 0, AVX_STATE}, SSE4_2, NO_AVX},
    };
    for (const SimdCase& c : cases)
    {
        const SimdInformation result = CpuDetector::decideSimdLevels(c.registers);
        EXPECT_EQ(result.sseLevel, c.sse) << c.what;
        EXPECT_EQ(result.avxLevel, c.avx) << c.what;
    }
}

TEST(CpuDetector, SimdInformationKeepsItsBindingLayout)
{
    // Checked at compile time: 8 bytes with the levels at offsets 0 and 4 leave no room for
    // padding.
    static_assert(sizeof(SimdInformation) == 8, "two 32-bit levels");
    static_assert(offsetof(SimdInformation, sseLevel) == 0 && offsetof(SimdInformation, avxLevel) == 4,
                  "SSE level first, AVX level second");
    // An x86-64 processor has SSE2 at least, and the levels stay in their ranges.
    const SimdInformation live = CpuDetector::getSimdInformation();
    EXPECT_GE(live.sseLevel, SSE2);
    EXPECT_LE(live.sseLevel, SSE4_2);
    EXPECT_LE(live.avxLevel, AVX2);
}

// Trailing spaces and NULs go in any mix, while leading and inner ones stay: the 7 bytes of the
// second row shrink to the 4 bytes of "A", NUL, space, "B".
TEST(CpuDetector, BrandTextIsTrimmedAtTheEndOnly)
{
    struct Case
    {
        std::string bytes;
        std::string expected;
    };
    // Lengths are given explicitly because a std::string built from a plain literal would stop at
    // the first NUL.
    const Case cases[] = {
        {std::string("  Some CPU @ 3.0GHz   \0\0\0", 25), "  Some CPU @ 3.0GHz"},
        {std::string("A\0 B \0 ", 7), std::string("A\0 B", 4)},
        {std::string(" \0 \0", 4), ""},
        {"", ""},
        {"exact", "exact"},
    };
    for (const Case& c : cases)
    {
        const qvMemory::String trimmed = CpuDetector::trimBrandText(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::string(trimmed.getData(), trimmed.getSize()), c.expected);
    }
}

// The search is case-sensitive, and AMD wins when both names occur, as in "Intel and AMD".
TEST(CpuDetector, VendorComesFromTheBrandText)
{
    struct Case
    {
        const char* name;
        CPU_VENDOR vendor;
    };
    const Case cases[] = {
        {"AMD Ryzen 7 5800X 8-Core Processor", AMD},
        {"Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz", INTEL},
        {"Intel and AMD", AMD},
        {"amd intel", OTHER_VENDOR},
        {"Some Other Chip", OTHER_VENDOR},
        {"", OTHER_VENDOR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuDetector::decideVendor(c.name), c.vendor) << c.name;
}

TEST(CpuDetector, ArchitectureAndBrandLeafTables)
{
    const std::pair<uint32_t, CPU_ARCHITECTURE> architectures[] = {
        {9, X64}, {5, ARM}, {12, ARM64}, {0, OTHER_ARCHITECTURE}, {6, OTHER_ARCHITECTURE}, {0xFFFF, OTHER_ARCHITECTURE}};
    for (const auto& a : architectures)
        EXPECT_EQ(CpuDetector::decideArchitecture(a.first), a.second) << a.first;

    // The first number is the highest extended leaf the processor reports. Brand text fills leaves
    // 0x80000002 to 0x80000004, so 0x80000003 gives 2 and anything higher than the last stays at
    // 3.
    const std::pair<uint32_t, uint32_t> leaves[] = {{0, 0},           {0x80000000u, 0}, {0x80000001u, 0},
                                                    {0x80000002u, 1}, {0x80000003u, 2}, {0x80000004u, 3},
                                                    {0x80000008u, 3}, {0xFFFFFFFFu, 3}};
    for (const auto& l : leaves)
        EXPECT_EQ(CpuDetector::brandLeafCount(l.first), l.second) << std::hex << l.first;
}

TEST(CpuDetector, LiveInformationIsConsistent)
{
    const CpuInformation information = CpuDetector::getCpuInformation();
    EXPECT_EQ(information.architecture, X64);
    EXPECT_EQ(information.vendor, CpuDetector::decideVendor(information.name));
    // An empty name has no last character, and size minus 1 would wrap around.
    if (!information.name.empty())
    {
        EXPECT_NE(information.name[information.name.getSize() - 1], ' ');
        EXPECT_NE(information.name[information.name.getSize() - 1], '\0');
    }
}
