/*
 * Passes each notification of a test run to two formatters and routes the two texts differently.
 * The live text goes to the live output at once; the final text is appended to m_finalText.
 * onRunLaunch empties that text, and onRunEnd hands it to the final output if one is set, so a run
 * has to be framed by these two calls.
 */
#include <QuenvarDebug/DefaultTestObserver.h>

#include <QuenvarDebug/ConsoleOutputFormatter.h>

namespace qvDebug
{
    namespace
    {
        // Shared by every default-configured observer, for the library's lifetime.
        ConsoleOutputFormatter s_defaultLiveFormatter;
        // A separate object from the live one, so that the two roles never share one formatter's
        // state.
        ConsoleOutputFormatter s_defaultFinalFormatter;
        OutputTarget s_defaultLiveOutput;
    }

    DefaultTestObserver::DefaultTestObserver()
    : m_liveFormatter(&s_defaultLiveFormatter)
    , m_finalFormatter(&s_defaultFinalFormatter)
    , m_liveOutput(&s_defaultLiveOutput)
    {
    }

    void DefaultTestObserver::setLiveFormatter(OutputFormatter* formatter)
    {
        // Falling back to the default keeps the pointer non-null, which forward and onRunEnd rely
        // on when they use it without a check.
        m_liveFormatter = formatter != nullptr ? formatter : &s_defaultLiveFormatter;
    }

    void DefaultTestObserver::setFinalFormatter(OutputFormatter* formatter)
    {
        // A formatter that counts, such as NunitOutputFormatter, must not also be the live one,
        // since it would receive every notification twice.
        m_finalFormatter = formatter != nullptr ? formatter : &s_defaultFinalFormatter;
    }

    void DefaultTestObserver::setLiveOutput(OutputTarget* output)
    {
        m_liveOutput = output != nullptr ? output : &s_defaultLiveOutput;
    }

    void DefaultTestObserver::setFinalOutput(OutputTarget* output) { m_finalOutput = output; }

    // Calling through a pointer to a virtual member still dispatches virtually, so the override of
    // the formatter in use runs.
    template <class Argument>
    void DefaultTestObserver::forward(qvMemory::String (OutputFormatter::*format)(const Argument&), const Argument& argument)
    {
        m_liveOutput->write((m_liveFormatter->*format)(argument));
        m_finalText += (m_finalFormatter->*format)(argument);
    }

    void DefaultTestObserver::onRunLaunch(const TestRunParameters& parameters)
    {
        // Cleared before forwarding, because the launch piece already belongs to the new run's
        // text.
        m_finalText = qvMemory::String();
        forward(&OutputFormatter::formatRunLaunch, parameters);
    }

    void DefaultTestObserver::onRunEnd()
    {
        // formatRunEnd takes no argument and so does not fit forward; its two steps are repeated
        // here in the same order.
        m_liveOutput->write(m_liveFormatter->formatRunEnd());
        m_finalText += m_finalFormatter->formatRunEnd();
        if (m_finalOutput != nullptr)
            m_finalOutput->write(m_finalText);
    }

    void DefaultTestObserver::onClassLaunch(const TestClassObserverInformation& information)
    {
        forward(&OutputFormatter::formatClassLaunch, information);
    }

    void DefaultTestObserver::onClassBypass(const TestClassObserverInformation& information)
    {
        forward(&OutputFormatter::formatClassBypass, information);
    }

    void DefaultTestObserver::onClassEnd(const TestClassObserverInformation& information)
    {
        forward(&OutputFormatter::formatClassEnd, information);
    }

    void DefaultTestObserver::onTestLaunch(const TestFunctionObserverInformation& information)
    {
        forward(&OutputFormatter::formatTestLaunch, information);
    }

    void DefaultTestObserver::onTestBypass(const TestFunctionObserverInformation& information)
    {
        forward(&OutputFormatter::formatTestBypass, information);
    }

    void DefaultTestObserver::onTestSuccess(const TestFunctionObserverInformation& information)
    {
        forward(&OutputFormatter::formatTestSuccess, information);
    }

    void DefaultTestObserver::onTestFailure(const TestFunctionObserverInformation& information)
    {
        forward(&OutputFormatter::formatTestFailure, information);
    }
}
