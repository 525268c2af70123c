/*
 * Turns the events of a test run into lines of text and keeps the tallies for the closing
 * statistics. Launch, bypass, success and failure calls each raise a counter; the two results also
 * add their time, and a failure stores its function's name. formatRunEnd reads all of this, builds
 * the block and then resets it, so it has to come after the run's other events. The text is
 * returned to the caller and nothing is printed here.
 */
#include <QuenvarDebug/ConsoleOutputFormatter.h>

#include <QuenvarDebug/ReportText.h>

#include <string>

namespace qvDebug
{
    using detail::textOf;
    using detail::toString;

    namespace
    {
        std::string milliseconds(uint64_t microS) { return detail::scaledTime(microS, false); }

        // This only writes text and divides nothing, so an empty run gives "0 / 0". The line break
        // is part of the result.
        std::string ratio(uint32_t part, uint32_t whole) { return std::to_string(part) + " / " + std::to_string(whole) + "\n"; }
    }

    qvMemory::String ConsoleOutputFormatter::formatRunLaunch(const TestRunParameters&)
    {
        return "---- Launching test run ----";
    }

    qvMemory::String ConsoleOutputFormatter::formatClassLaunch(const TestClassObserverInformation& information)
    {
        // Launched and bypassed classes are counted apart and added up at the run end, so a class
        // reported as both would count twice in the total.
        ++m_classRuns;
        return toString("---- Launching test class " + textOf(information.getName()) + " with " +
                        std::to_string(information.getClassFilteredFunctionCount()) + " / " +
                        std::to_string(information.getClassTotalFunctionCount()) + " test functions. ----");
    }

    qvMemory::String ConsoleOutputFormatter::formatClassBypass(const TestClassObserverInformation& information)
    {
        ++m_classBypassed;
        return toString("---- Bypassing test class " + textOf(information.getName()) +
                        " (rejected class initialization function) ----");
    }

    qvMemory::String ConsoleOutputFormatter::formatClassEnd(const TestClassObserverInformation& information)
    {
        return toString("---- Finished test class " + textOf(information.getName()) + ".---- \n");
    }

    qvMemory::String ConsoleOutputFormatter::formatTestLaunch(const TestFunctionObserverInformation& information)
    {
        // This count is also the total against which successes and failures are shown.
        ++m_testRuns;
        return toString("\tLaunching function " + textOf(information.getName()) + ".");
    }

    qvMemory::String ConsoleOutputFormatter::formatTestBypass(const TestFunctionObserverInformation& information)
    {
        ++m_testBypassed;
        return toString("Bypassing function " + textOf(information.getName()) + " (rejected test function initialization).");
    }

    qvMemory::String ConsoleOutputFormatter::formatTestSuccess(const TestFunctionObserverInformation& information)
    {
        ++m_testSuccesses;
        // The run's time is the sum of the times of finished functions, so whatever passes between
        // them is left out.
        m_timeMicroS += information.getTimeMicroS();
        return toString("\tDone with function " + textOf(information.getName()) + " : Success [" +
                        milliseconds(information.getTimeMicroS()) + "ms].");
    }

    qvMemory::String ConsoleOutputFormatter::formatTestFailure(const TestFunctionObserverInformation& information)
    {
        ++m_testFailures;
        m_timeMicroS += information.getTimeMicroS();
        // The name is kept until formatRunEnd lists it, long after this call's information was
        // handed over.
        m_failedFunctions.append(qvMemory::String(information.getName()));
        return toString("\tDone with function " + textOf(information.getName()) + " :  Failure [" +
                        milliseconds(information.getTimeMicroS()) + "ms].");
    }

    qvMemory::String ConsoleOutputFormatter::formatRunEnd()
    {
        // Totals include what was bypassed: 3 runs and 1 bypass print as "3 / 4" and "1 / 4".
        const uint32_t classes = m_classRuns + m_classBypassed;
        const uint32_t tests = m_testRuns + m_testBypassed;
        std::string block = "---- Ending test run ----\n\nFinal stats :\n";
        block += "\t- Execution time : " + milliseconds(m_timeMicroS) + "ms \n";
        block += "\t- Total class runs      : " + ratio(m_classRuns, classes);
        // The bypass, success and failure lines are left out when their count is zero, while the
        // run lines are printed regardless.
        if (m_classBypassed != 0)
            block += "\t- Total class bypassed  : " + ratio(m_classBypassed, classes);
        block += "\t- Total tests runs      : " + ratio(m_testRuns, tests);
        if (m_testBypassed != 0)
            block += "\t- Total tests bypassed  : " + ratio(m_testBypassed, tests);
        // Measured against launched functions, not the total, so a bypass does not lower the rate:
        // 2 successes in 3 runs with 1 bypass print "2 / 3".
        if (m_testSuccesses != 0)
            block += "\t- Total tests successes : " + ratio(m_testSuccesses, m_testRuns);
        if (m_testFailures != 0)
        {
            block += "\t- Total tests failures  : " + ratio(m_testFailures, m_testRuns);
            block += "\t  List :\n";
            for (const qvMemory::String& name : m_failedFunctions)
                block += "\t\t-> " + textOf(name) + "\n";
        }

        // The reset comes after the block is complete, since the text above is built from these
        // fields. The next run then starts from zero on the same object.
        m_failedFunctions.clear();
        m_timeMicroS = 0;
        m_classRuns = m_classBypassed = m_testRuns = m_testSuccesses = m_testBypassed = m_testFailures = 0;
        return toString(block);
    }
}
