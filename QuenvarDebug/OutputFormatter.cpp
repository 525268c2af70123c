/*
 * Gives each formatting call a base body that returns a fixed notice instead of a formatted piece.
 * Formatters such as NunitOutputFormatter override these calls.
 */
#include <QuenvarDebug/OutputFormatter.h>

namespace qvDebug
{
    namespace
    {
        // The notice is ordinary return text, not an error: DefaultTestObserver writes or gathers
        // it like any other piece, and the run goes on.
        qvMemory::String emptyImplementation()
        {
            return "Empty implementation from Formatter. Please implement interface function.";
        }
    }

    // Defaulted here rather than in the class, so that its code is generated in this source.
    OutputFormatter::~OutputFormatter() = default;
    qvMemory::String OutputFormatter::formatRunLaunch(const TestRunParameters&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatRunEnd() { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatClassLaunch(const TestClassObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatClassBypass(const TestClassObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatClassEnd(const TestClassObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatTestLaunch(const TestFunctionObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatTestBypass(const TestFunctionObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatTestSuccess(const TestFunctionObserverInformation&) { return emptyImplementation(); }
    qvMemory::String OutputFormatter::formatTestFailure(const TestFunctionObserverInformation&) { return emptyImplementation(); }
}
