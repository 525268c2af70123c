/*
 * Pins down the order in which chooseDx12Adapter tries adapters, the index it returns and the
 * lines it logs. Each row of a table holds a list of adapters and the indices on which device
 * creation is to succeed; one parameterized test passes the list with a callback that records each
 * try and answers from that set. No real adapter or device takes part, so failures and fallbacks
 * can be staged freely.
 */
#include <QuenvarGraphics/dx12/portable/Dx12AdapterChoice.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace qvGraphics::dx12;

namespace
{
    constexpr uint64_t GiB = 1ull << 30;

    // Memory decides the order of tries, and a hardware adapter with 0 outputs is listed but not
    // tried, so the default of 1 makes a plain candidate.
    Dx12AdapterRecord hardware(const char* name, uint64_t memory, unsigned int outputs = 1) { return {name, memory, false, outputs}; }
    // Zero memory and zero outputs show that a software adapter is reached through its flag: the
    // output rule for hardware does not exclude it.
    Dx12AdapterRecord software(const char* name) { return {name, 0, true, 0}; }

    struct AdapterCase
    {
        // Becomes part of the test's name, so it must be unique and hold only characters that
        // gtest accepts there.
        const char* name;
        std::vector<Dx12AdapterRecord> adapters;
        // The adapters on which a device can be made.
        std::set<size_t> working;
        // Indices into adapters in the order of the calls, failed tries included: {2, 3} means Big
        // (8 GiB) failed before Medium (4 GiB) was tried.
        std::vector<size_t> expectedTries;
        // Index into adapters, or -1 when no device could be made.
        int expectedChoice;
        std::vector<std::string> expectedLog;
    };

    const AdapterCase adapterCases[] = {
        {"OnlySoftwareAdapterBecomesTheChoice",
         {software("Basic Render")},
         {0},
         {0},
         0,
         {"Looking for Dx12 compatible adapters :", "  - Basic Render [Warp] (0 outputs found)",
          "No compatible hardware adapter found. Trying on the warp device... Success."}},
        {"EqualMemoryTriesOnlyTheFirstListed",
         {hardware("Card A", 4 * GiB), hardware("Card B", 4 * GiB)},
         {},
         {0},
         -1,
         {"Looking for Dx12 compatible adapters :", "  - Card A (1 outputs found)", "  - Card B (1 outputs found)",
          "Trying device creation on adapter 'Card A'... Failure.", "No compatible adapter found. Aborting engine launch."}},
        {"OutputLessAdapterIsListedButNeverTried",
         {hardware("Compute Card", 48 * GiB, 0), hardware("Display Card", 2 * GiB, 2)},
         {0, 1},
         {1},
         1,
         {"Looking for Dx12 compatible adapters :", "  - Compute Card (0 outputs found)", "  - Display Card (2 outputs found)",
          "Trying device creation on adapter 'Display Card'... Success."}},
        {"FailingBestTriesTheNextBeforeTheSoftwareOne",
         {hardware("Small", 1 * GiB), software("Warp One"), hardware("Big", 8 * GiB), hardware("Medium", 4 * GiB)},
         {0, 1, 3},
         {2, 3},
         3,
         {"Looking for Dx12 compatible adapters :", "  - Small (1 outputs found)", "  - Warp One [Warp] (0 outputs found)",
          "  - Big (1 outputs found)", "  - Medium (1 outputs found)", "Trying device creation on adapter 'Big'... Failure.",
          "Trying device creation on adapter 'Medium'... Success."}},
        {"EveryHardwareFailureFallsBackOnTheLastSoftwareAdapter",
         {software("Warp Old"), hardware("Card", 2 * GiB), software("Warp New")},
         {0, 2},
         {1, 2},
         2,
         {"Looking for Dx12 compatible adapters :", "  - Warp Old [Warp] (0 outputs found)", "  - Card (1 outputs found)",
          "  - Warp New [Warp] (0 outputs found)", "Trying device creation on adapter 'Card'... Failure.",
          "No compatible hardware adapter found. Trying on the warp device... Success."}},
        {"NoDeviceAnywhereAbortsTheLaunch",
         {hardware("Card", 2 * GiB), software("Warp")},
         {},
         {0, 1},
         -1,
         {"Looking for Dx12 compatible adapters :", "  - Card (1 outputs found)", "  - Warp [Warp] (0 outputs found)",
          "Trying device creation on adapter 'Card'... Failure.", "No compatible hardware adapter found. Trying on the warp device... Failure.",
          "No compatible adapter found. Aborting engine launch."}},
        {"NoAdapterAtAll", {}, {}, {}, -1, {"Looking for Dx12 compatible adapters :", "No compatible adapter found. Aborting engine launch."}},
    };

    class Dx12AdapterChoiceTest : public ::testing::TestWithParam<AdapterCase>
    {
    };

    TEST_P(Dx12AdapterChoiceTest, TriesTheCandidatesInOrderAndLogsEachStep)
    {
        const AdapterCase& test = GetParam();
        qvTestSupport::GraphicsLogCapture log;
        std::vector<size_t> tries;
        const int chosen = chooseDx12Adapter(test.adapters, [&](size_t index) {
            // Recorded before the answer, so a failed try counts too.
            tries.push_back(index);
            return test.working.count(index) != 0;
        });
        EXPECT_EQ(chosen, test.expectedChoice);
        EXPECT_EQ(tries, test.expectedTries);
        EXPECT_EQ(log.messagesFrom("Dx12Renderer"), test.expectedLog);
        // The comparison above sees one source only; equal totals prove that no other source
        // logged anything.
        EXPECT_EQ(log.entries.size(), test.expectedLog.size());
    }

    INSTANTIATE_TEST_SUITE_P(Cases, Dx12AdapterChoiceTest, ::testing::ValuesIn(adapterCases),
                             [](const ::testing::TestParamInfo<AdapterCase>& info) { return std::string(info.param.name); });
}
