/*
 * Base for report formats: its virtual methods mirror the notifications of TestObserver one for
 * one, and each returns its text by value. The runner reports a class as a bypass alone, or as a
 * launch, its tests and an end.
 */
#pragma once

#include <QuenvarDebug/ObserverInformation.h>
#include <QuenvarDebug/TestRunParameters.h>
#include <QuenvarMemory/String.h>

namespace qvDebug
{
    // Turns each notification of a run into a piece of report text. Formatters keep their own state.
    class QV_DEBUG_API OutputFormatter
    {
    public:
        virtual ~OutputFormatter();
        virtual qvMemory::String formatRunLaunch(const TestRunParameters& parameters);
        // Receives no data, so totals for a closing summary have to come from state gathered in
        // earlier calls.
        virtual qvMemory::String formatRunEnd();
        virtual qvMemory::String formatClassLaunch(const TestClassObserverInformation& information);
        virtual qvMemory::String formatClassBypass(const TestClassObserverInformation& information);
        virtual qvMemory::String formatClassEnd(const TestClassObserverInformation& information);
        virtual qvMemory::String formatTestLaunch(const TestFunctionObserverInformation& information);
        virtual qvMemory::String formatTestBypass(const TestFunctionObserverInformation& information);
        // Time and result are filled in for success and failure, not for launch or bypass.
        virtual qvMemory::String formatTestSuccess(const TestFunctionObserverInformation& information);
        virtual qvMemory::String formatTestFailure(const TestFunctionObserverInformation& information);
    };
}
