#pragma once

#include <QuenvarDebug/OutputFormatter.h>

#include <cstdint>

namespace qvDebug
{
    // A run as one XML document in the element layout of NUnit 3 result files. Every piece is empty but
    // the run end's, which is the whole document. Names, messages and system texts are escaped, so that
    // any of them gives a well-formed document.
    class QV_DEBUG_API NunitOutputFormatter : public OutputFormatter
    {
    public:
        NunitOutputFormatter() = default;
        NunitOutputFormatter(const NunitOutputFormatter&) = default;
        NunitOutputFormatter& operator=(const NunitOutputFormatter&) = default;

        qvMemory::String formatRunLaunch(const TestRunParameters& parameters) override;
        qvMemory::String formatRunEnd() override;
        qvMemory::String formatClassLaunch(const TestClassObserverInformation& information) override;
        qvMemory::String formatClassBypass(const TestClassObserverInformation& information) override;
        qvMemory::String formatClassEnd(const TestClassObserverInformation& information) override;
        qvMemory::String formatTestLaunch(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestBypass(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestSuccess(const TestFunctionObserverInformation& information) override;
        qvMemory::String formatTestFailure(const TestFunctionObserverInformation& information) override;

        // Text forms of the document, apart for their checks.
        static qvMemory::String escapeAttribute(const qvMemory::StringView& text);
        // CDATA content: "]]>" is split across two sections.
        static qvMemory::String escapeCdata(const qvMemory::StringView& text);
        // The name with its angle-bracket groups removed: ns::Box<int>::fill gives ns::Box::fill.
        static qvMemory::String removeAngleGroups(const qvMemory::StringView& name);

    private:
        void _formatTestResult(const TestFunctionObserverInformation& information, int kind);

        qvMemory::String m_runBody;
        qvMemory::String m_classCases;
        qvMemory::String m_className;
        qvMemory::String m_runDate;
        qvMemory::String m_startTime;
        uint32_t m_fixtureIndex = 0;
        uint32_t m_caseIndex = 0;
        uint32_t m_launched = 0;
        uint32_t m_passed = 0;
        uint32_t m_failed = 0;
        uint32_t m_skipped = 0;
        uint32_t m_classPassed = 0;
        uint32_t m_classFailed = 0;
        uint32_t m_classSkipped = 0;
        uint64_t m_duration = 0;
    };
}
