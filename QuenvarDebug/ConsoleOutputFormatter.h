/*
 * Declares a formatter that holds state between calls: the class and test events fill its
 * counters, its time sum and its list of failures, and formatRunEnd turns them into the summary.
 */
#pragma once

#include <QuenvarDebug/OutputFormatter.h>
#include <QuenvarMemory/BufferCast.h>

#include <cstdint>

namespace qvDebug
{
    // The human-readable trace of a run, closed by a statistics block with the failed functions. Counts
    // from its creation or its last run end; the run end resets it.
    class QV_DEBUG_API ConsoleOutputFormatter : public OutputFormatter
    {
    public:
        ConsoleOutputFormatter() = default;
        // Without copies, the tallies of one run stay in a single object.
        ConsoleOutputFormatter(const ConsoleOutputFormatter&) = delete;
        ConsoleOutputFormatter& operator=(const ConsoleOutputFormatter&) = delete;

        qvMemory::String formatRunLaunch(const TestRunParameters& parameters) override;
        qvMemory::String formatRunEnd() override;
        qvMemory::String formatClassLaunch(const TestClassObserverInformation& information) override;
        qvMemory::String formatClassBypass(const TestClassObserverInformation& information) override;
        qvMemory::String formatClassEnd(const TestClassObserverInformation& information) override;
        qvMemory::String formatTestLaunch(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestBypass(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestSuccess(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestFailure(const TestFunctionObserverInformation& information) override;

    private:
        // Filled by formatTestFailure in the order of failure, and emptied at the run end.
        qvMemory::BufferCast<qvMemory::String> m_failedFunctions;
        // Sum in microseconds over successes and failures; 32 bits would wrap after about 71
        // minutes.
        uint64_t m_timeMicroS = 0;
        uint32_t m_classRuns = 0;
        uint32_t m_classBypassed = 0;
        // Raised at launch, before the outcome is known, so it can exceed successes plus failures
        // while a function is running.
        uint32_t m_testRuns = 0;
        uint32_t m_testSuccesses = 0;
        uint32_t m_testBypassed = 0;
        uint32_t m_testFailures = 0;
    };
}
