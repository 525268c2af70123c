#pragma once

#include <QuenvarDebug/OutputFormatter.h>
#include <QuenvarDebug/OutputTarget.h>
#include <QuenvarDebug/TestObserver.h>

namespace qvDebug
{
    // Writes each notification's piece from the live formatter to the live output at once, and gathers the
    // final formatter's pieces into one text written to the final output when the run ends. The formatters
    // and targets are not owned and must outlive the observer's use.
    class QV_DEBUG_API DefaultTestObserver : public TestObserver
    {
    public:
        // The process-wide console formatters and log-manager target; no final output.
        DefaultTestObserver();
        DefaultTestObserver(const DefaultTestObserver&) = default;
        DefaultTestObserver& operator=(const DefaultTestObserver&) = default;

        // Null restores the default.
        void setLiveFormatter(OutputFormatter* formatter);
        void setFinalFormatter(OutputFormatter* formatter);
        void setLiveOutput(OutputTarget* output);
        // Null means no final output.
        void setFinalOutput(OutputTarget* output);

        // Starts a new final text: a reused observer writes only its latest run.
        void onRunLaunch(const TestRunParameters& parameters) override;
        void onRunEnd() override;
        void onClassLaunch(const TestClassObserverInformation& information) override;
        void onClassBypass(const TestClassObserverInformation& information) override;
        void onClassEnd(const TestClassObserverInformation& information) override;
        void onTestLaunch(const TestFunctionObserverInformation& information) override;
        void onTestBypass(const TestFunctionObserverInformation& information) override;
        void onTestSuccess(const TestFunctionObserverInformation& information) override;
        void onTestFailure(const TestFunctionObserverInformation& information) override;

    private:
        template <class Argument>
        void forward(qvMemory::String (OutputFormatter::*format)(const Argument&), const Argument& argument);

        OutputFormatter* m_liveFormatter;
        OutputFormatter* m_finalFormatter;
        OutputTarget* m_liveOutput;
        OutputTarget* m_finalOutput = nullptr;
        qvMemory::String m_finalText;
    };
}
