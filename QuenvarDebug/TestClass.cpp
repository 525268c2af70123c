/*
 * Runs the selected functions of one test class and reports each step to the observer. The class
 * init hook decides between a bypass and a launch; then each function passes through its own init
 * hook, the timed body and the shutdown hook before its outcome is reported. Bodies run inside a
 * wrapper that turns exceptions into failed results, while hooks run outside it.
 */
#include <QuenvarDebug/TestClass.h>

#include <QuenvarDebug/LogManager.h>
#include <QuenvarDebug/TestObserver.h>
#include <QuenvarDebug/TestRunResult.h>

#include <chrono>
#include <exception>
#include <utility>

namespace qvDebug
{
    namespace
    {
        // Runs one body; whatever it throws becomes its failure, so that the run and its notifications go on.
        TestRunResult runBody(const std::function<void()>& body, uint64_t& timeMicroS)
        {
            // Starts as a success, so a body that returns normally needs no further step.
            TestRunResult result;
            const auto start = std::chrono::steady_clock::now();
            try
            {
                body();
            }
            catch (const TestRunException& exception)
            {
                // TestRunException does not derive from std::exception and needs its own handler;
                // the assignment takes over reason and stack and marks the failure.
                result = exception;
            }
            catch (const std::exception& exception)
            {
                result = TestRunResult(qvMemory::StringView("Exception thrown : ") + exception.what());
            }
            catch (...)
            {
                result = TestRunResult("Unknown exception thrown");
            }
            // Read after the handlers, so the time of a failing test includes unwinding. The
            // division drops the remainder: 1999 ns gives 1 microsecond.
            const auto end = std::chrono::steady_clock::now();
            // Kept in 64 bits: a long test does not wrap.
            timeMicroS = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1000u;
            return result;
        }
    }

    TestClass::~TestClass() = default;

    bool TestClass::setClassInitFunction(std::function<bool()> function)
    {
        m_classInit = std::move(function);
        return true;
    }

    bool TestClass::setClassShutdownFunction(std::function<void()> function)
    {
        m_classShutdown = std::move(function);
        return true;
    }

    bool TestClass::setTestFunctionInitFunction(std::function<bool()> function)
    {
        m_functionInit = std::move(function);
        return true;
    }

    bool TestClass::setTestFunctionShutdownFunction(std::function<void()> function)
    {
        m_functionShutdown = std::move(function);
        return true;
    }

    void TestClass::execute(const TestRunParameters& parameters) const
    {
        const qvMemory::BufferCast<TestFunction*> selection = m_functionSet.getTestFunctions(parameters.getFunctionNameFilter());
        // A class without a matching function stays silent: no hook runs and the observer hears
        // nothing.
        if (selection.empty())
            return;
        LogManager* log = LogManager::getInstance();
        TestObserver* observer = parameters.getObserver();

        TestClassObserverInformation classInformation;
        classInformation.setName(m_name);
        classInformation.setClassTotalFunctionCount(m_functionSet.getSetSize());
        classInformation.setClassFilteredFunctionCount(static_cast<uint32_t>(selection.getSize()));

        // An unset hook counts as success. After a refusal neither the class shutdown hook nor
        // onClassEnd follows.
        if (m_classInit && !m_classInit())
        {
            observer->onClassBypass(classInformation);
            return;
        }
        observer->onClassLaunch(classInformation);

        for (size_t i = 0; i < selection.getSize(); ++i)
        {
            const std::function<void()> body = selection[i]->getFunction();
            // A function without a body is skipped before its init hook, with no notification.
            if (!body)
                continue;
            TestFunctionObserverInformation information;
            information.setName(selection[i]->getName());
            // A refused test gets no launch and no shutdown hook, and the loop goes on with the
            // next one.
            if (m_functionInit && !m_functionInit())
            {
                observer->onTestBypass(information);
                continue;
            }
            observer->onTestLaunch(information);

            uint64_t timeMicroS = 0;
            const TestRunResult result = runBody(body, timeMicroS);
            // Runs after a failed body too, outside the measured time and before the outcome is
            // reported.
            if (m_functionShutdown)
                m_functionShutdown();
            information.setTimeMicroS(timeMicroS);
            // The record holds a pointer to the local result, which lives until the end of this
            // iteration.
            information.setRunResult(&result);
            if (result.getSuccess())
                observer->onTestSuccess(information);
            else
                observer->onTestFailure(information);

            // Logs an empty message between tests, not after the last selected one.
            if (i + 1 < selection.getSize())
                log->log("", "TestClass");
        }

        if (m_classShutdown)
            m_classShutdown();
        observer->onClassEnd(classInformation);
    }
}
