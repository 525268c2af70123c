#pragma once

#include <QuenvarDebug/ObserverInformation.h>
#include <QuenvarDebug/TestRunParameters.h>

namespace qvDebug
{
    // Receiver of a run's notifications; every one does nothing unless overridden. The records are the
    // runner's and valid only during the call.
    class QV_DEBUG_API TestObserver
    {
    public:
        virtual ~TestObserver();
        virtual void onRunLaunch(const TestRunParameters& parameters);
        virtual void onRunEnd();
        virtual void onClassLaunch(const TestClassObserverInformation& information);
        virtual void onClassBypass(const TestClassObserverInformation& information);
        virtual void onClassEnd(const TestClassObserverInformation& information);
        virtual void onTestLaunch(const TestFunctionObserverInformation& information);
        virtual void onTestBypass(const TestFunctionObserverInformation& information);
        virtual void onTestSuccess(const TestFunctionObserverInformation& information);
        virtual void onTestFailure(const TestFunctionObserverInformation& information);
    };
}
