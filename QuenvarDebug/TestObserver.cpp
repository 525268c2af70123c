/*
 * Gives every notification an empty default, so an observer overrides just those it needs and the
 * runner calls them without asking which are handled.
 */
#include <QuenvarDebug/TestObserver.h>

namespace qvDebug
{
    // Virtual, so a derived observer can be deleted through a base pointer.
    TestObserver::~TestObserver() = default;
    void TestObserver::onRunLaunch(const TestRunParameters&) {}
    void TestObserver::onRunEnd() {}
    void TestObserver::onClassLaunch(const TestClassObserverInformation&) {}
    void TestObserver::onClassBypass(const TestClassObserverInformation&) {}
    void TestObserver::onClassEnd(const TestClassObserverInformation&) {}
    void TestObserver::onTestLaunch(const TestFunctionObserverInformation&) {}
    void TestObserver::onTestBypass(const TestFunctionObserverInformation&) {}
    void TestObserver::onTestSuccess(const TestFunctionObserverInformation&) {}
    void TestObserver::onTestFailure(const TestFunctionObserverInformation&) {}
}
