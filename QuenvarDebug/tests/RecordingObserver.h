/*
 * Stands in for a real reporting observer and writes down what the runner tells it, so tests can
 * compare a whole run with a list of strings. Notifications go into one ordered event list, while
 * times, stack sizes and two flags are kept beside it. Nothing here is cleared between runs: a
 * test that reuses the observer empties the list itself.
 */
#pragma once

#include <QuenvarDebug/TestObserver.h>
#include <QuenvarDebug/TestRunResult.h>

#include <string>
#include <vector>

namespace qvDebugTests
{
    // Records each notification as "kind:name" (plus the outcome's reason for failures), in order.
    class RecordingObserver : public qvDebug::TestObserver
    {
    public:
        void onRunLaunch(const qvDebug::TestRunParameters&) override { events.push_back("runLaunch"); }
        void onRunEnd() override { events.push_back("runEnd"); }
        void onClassLaunch(const qvDebug::TestClassObserverInformation& i) override { record("classLaunch", i); }
        void onClassBypass(const qvDebug::TestClassObserverInformation& i) override { record("classBypass", i); }
        void onClassEnd(const qvDebug::TestClassObserverInformation& i) override { record("classEnd", i); }
        void onTestLaunch(const qvDebug::TestFunctionObserverInformation& i) override
        {
            events.push_back("testLaunch:" + text(i.getName()));
            // Latches to true once a launch carries a result, which should not happen before the
            // body has run.
            launchSawResult = launchSawResult || i.getRunResult() != nullptr;
        }
        void onTestBypass(const qvDebug::TestFunctionObserverInformation& i) override
        {
            events.push_back("testBypass:" + text(i.getName()));
        }
        void onTestSuccess(const qvDebug::TestFunctionObserverInformation& i) override
        {
            events.push_back("testSuccess:" + text(i.getName()));
            times.push_back(i.getTimeMicroS());
            // Stays true as long as each success brings a result that is present, successful, and
            // empty in both reason and stack. The null test comes first, so the later calls are
            // not made on a null pointer.
            successesHadEmptyResults = successesHadEmptyResults && i.getRunResult() != nullptr &&
                                       i.getRunResult()->getSuccess() && i.getRunResult()->getRejectionReason().empty() &&
                                       i.getRunResult()->getRejectionStack().empty();
        }
        void onTestFailure(const qvDebug::TestFunctionObserverInformation& i) override
        {
            const qvDebug::TestRunResult* result = i.getRunResult();
            // A missing result is recorded as <null>, so it appears in the comparison instead of
            // crashing the test.
            events.push_back("testFailure:" + text(i.getName()) + ":" + (result ? text(result->getRejectionReason()) : "<null>"));
            times.push_back(i.getTimeMicroS());
            // Failures without a result add no entry, so this list can be shorter than the number
            // of failures.
            if (result != nullptr)
                stackSizes.push_back(result->getRejectionStack().getSize());
        }

        static std::string text(const qvMemory::StringView& v) { return std::string(v.getData() ? v.getData() : "", v.getSize()); }

        std::vector<std::string> events;
        // Holds successes and failures mixed, in the order they were reported.
        std::vector<uint64_t> times;
        std::vector<size_t> stackSizes;
        bool launchSawResult = false;
        bool successesHadEmptyResults = true;

    private:
        // Adds both counts to the event, for example classLaunch:OrderHooks:2/6 for two selected
        // functions out of six.
        void record(const char* kind, const qvDebug::TestClassObserverInformation& i)
        {
            events.push_back(std::string(kind) + ":" + text(i.getName()) + ":" + std::to_string(i.getClassFilteredFunctionCount()) +
                             "/" + std::to_string(i.getClassTotalFunctionCount()));
        }
    };
}
