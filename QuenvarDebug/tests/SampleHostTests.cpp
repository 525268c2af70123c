// A host program's use of the framework: passing, failing and bypassed classes, reported live to the
// console through the log manager and finally as an XML file.
#include "ReportTestSupport.h"

#include <QuenvarDebug/DefaultTestObserver.h>
#include <QuenvarDebug/LogManager.h>
#include <QuenvarDebug/NunitOutputFormatter.h>
#include <QuenvarDebug/SystemDetector.h>
#include <QuenvarDebug/UnitTester.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qvDebug;

namespace
{
    // The registry never frees its classes: the host owns them.
    TestClass* own(const char* name)
    {
        // The vector holds pointers, so a class keeps its address when the vector grows and the
        // raw pointers handed out earlier stay valid. The static frees the classes only at program
        // exit.
        static std::vector<std::unique_ptr<TestClass>> owned;
        owned.push_back(std::make_unique<TestClass>(name));
        return owned.back().get();
    }

    // Sets up one class for each path through a run: a mix of success and failures, a class
    // refused as a whole, and a class with one refused function and awkward names.
    void registerSampleClasses()
    {
        // The static is initialised once, so a second call does not register the same classes
        // again.
        static const bool registered = [] {
            UnitTester::registerTestClass([] {
                TestClass* c = own("SampleMaths");
                c->getFunctionSet().registerFunction("addsNumbers", [] { TestUtils::check(1 + 1 == 2, "sum"); });
                // Two ways to fail: a check that does not hold, and below it an exception of a
                // type foreign to the framework. Both must end up as failures without stopping the
                // run.
                c->getFunctionSet().registerFunction("comparesTexts", [] { TestUtils::check(false, "texts differ"); });
                c->getFunctionSet().registerFunction("throwsError", [] { throw std::runtime_error("division by zero"); });
                return c;
            });
            UnitTester::registerTestClass([] {
                TestClass* c = own("SampleBypassed");
                // Returning false refuses the class before any function starts. Its two functions
                // do not enter the totals either: the summary expects 6 tests, 3 from each of the
                // other classes.
                c->setClassInitFunction([] { return false; });
                c->getFunctionSet().registerFunction("neverRuns", [] {});
                c->getFunctionSet().registerFunction("neverRunsEither", [] {});
                return c;
            });
            UnitTester::registerTestClass([] {
                // The name holds characters that XML must escape, while the console lines below
                // expect it unchanged.
                TestClass* c = own("Sample<Escapes> & \"Quotes\"");
                // Counts the calls to the function initialiser: 1 accepts "first", 2 refuses
                // "refused", 3 accepts the last one. The order of registration therefore decides
                // which function is bypassed.
                static int calls = 0;
                c->setTestFunctionInitFunction([] { return ++calls != 2; });
                c->getFunctionSet().registerFunction("first", [] {});
                c->getFunctionSet().registerFunction("refused", [] {});
                // The message contains the sequence that closes a CDATA section, besides
                // characters reserved in markup, so the XML report has to cope with both.
                c->getFunctionSet().registerFunction("odd 'name' <&>", [] { TestUtils::check(false, "bad ]]> end & <tag>"); });
                return c;
            });
            return true;
        }();
        (void)registered;
    }

    // A log entry reduced to what is compared. The equality and stream operators let GoogleTest
    // compare whole vectors and print readable entries when they differ.
    struct Message
    {
        std::string message;
        std::string source;
        bool operator==(const Message& other) const { return message == other.message && source == other.source; }
    };

    std::ostream& operator<<(std::ostream& out, const Message& m) { return out << "[" << m.source << "] " << m.message; }
}

// One run feeds both reports: the observer's live lines are captured through the log manager, and
// the final XML goes to a file. Each is masked and compared with a fixed text.
TEST(SampleHost, ConsoleAndXmlReportsFollowTheirLayouts)
{
    registerSampleClasses();
    qvTestSupport::CapturingLogger logger;
    // The log manager holds a pointer to this local logger, so the receiver must be reset before
    // the test returns.
    LogManager::getInstance()->setReceiver(&logger);

    // Formatter and target are declared outside the block because the observer is given their
    // addresses and must not outlive them.
    NunitOutputFormatter nunit;
    OutputTarget reportFile;
    reportFile.setTargetFile("qvDebugReports/sampleHost.xml");
    // Drops whatever was logged during the set-up, so that the first entry compared belongs to the
    // run.
    logger.entries.clear();
    {
        DefaultTestObserver observer;
        observer.setFinalFormatter(&nunit);
        observer.setFinalOutput(&reportFile);
        TestRunParameters parameters;
        // The anchor limits the run to names that begin with Sample, which keeps the counts below
        // independent of other registered classes.
        parameters.setClassNameFilter("^Sample");
        parameters.setObserver(&observer);
        UnitTester::run(parameters);
    }
    // Takes the target off the report file before that file is read further down.
    reportFile.setTargetLogManager();
    LogManager::getInstance()->setReceiver(nullptr);

    std::vector<Message> logged;
    for (const auto& e : logger.entries)
        logged.push_back({qvDebugTests::maskReport(e.message), e.source});
    const std::string C = "OutputTarget";
    // The totals follow from the classes above: 2 of 3 classes run, and 5 of 6 tests run because
    // one is refused. Successes and failures are counted against the 5 tests run, not the 6: 2
    // passed and 3 failed.
    const std::vector<Message> expected = {
        {"---- Launching test run ----", C},
        {"---- Launching test class SampleMaths with 3 / 3 test functions. ----", C},
        {"\tLaunching function addsNumbers.", C},
        {"\tDone with function addsNumbers : Success [*ms].", C},
        {"", "TestClass"},
        {"\tLaunching function comparesTexts.", C},
        {"\tDone with function comparesTexts :  Failure [*ms].", C},
        {"", "TestClass"},
        {"\tLaunching function throwsError.", C},
        {"\tDone with function throwsError :  Failure [*ms].", C},
        {"---- Finished test class SampleMaths.---- \n", C},
        {"---- Bypassing test class SampleBypassed (rejected class initialization function) ----", C},
        {"---- Launching test class Sample<Escapes> & \"Quotes\" with 3 / 3 test functions. ----", C},
        {"\tLaunching function first.", C},
        {"\tDone with function first : Success [*ms].", C},
        {"", "TestClass"},
        {"Bypassing function refused (rejected test function initialization).", C},
        {"\tLaunching function odd 'name' <&>.", C},
        {"\tDone with function odd 'name' <&> :  Failure [*ms].", C},
        {"---- Finished test class Sample<Escapes> & \"Quotes\".---- \n", C},
        {"---- Ending test run ----\n\nFinal stats :\n"
         "\t- Execution time : *ms \n"
         "\t- Total class runs      : 2 / 3\n"
         "\t- Total class bypassed  : 1 / 3\n"
         "\t- Total tests runs      : 5 / 6\n"
         "\t- Total tests bypassed  : 1 / 6\n"
         "\t- Total tests successes : 2 / 5\n"
         "\t- Total tests failures  : 3 / 5\n"
         "\t  List :\n"
         "\t\t-> comparesTexts\n"
         "\t\t-> throwsError\n"
         "\t\t-> odd 'name' <&>\n",
         C},
    };
    EXPECT_EQ(logged, expected);

    // The produced file stays in the bin folder: the build checks it with xmllint afterwards.
    const std::string report = qvDebugTests::readFile("qvDebugReports/sampleHost.xml");
    const std::string golden = qvDebugTests::readFile(QV_TEST_SOURCE_DIR "/golden/sampleHost.xml");
    // Stops here when the golden text is empty, since an empty report would otherwise compare
    // equal to it.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(qvDebugTests::maskReport(report), golden);

    // The masked environment values, against what this machine reports.
    std::smatch environment;
    // The match results point into the report string, so it has to stay alive and unchanged while
    // they are used. The assertion stops the test before groups of a failed match are read.
    ASSERT_TRUE(std::regex_search(report, environment,
                                  std::regex("<environment nunit-version=\"1.0.0.0\" os-version=\"([^\"]*)\" "
                                             "platform=\"([^\"]*)\" chipset=\"[^\"]*\"/>")));
    const qvMemory::String build = qvDebug::SystemDetector::getSystemBuild();
    // An empty String may have a null data pointer, which std::string must not be given, so an
    // empty literal takes its place.
    EXPECT_EQ(environment[1].str(), std::string(build.getData() ? build.getData() : "", build.getSize()));
    const bool windows10 = qvDebug::SystemDetector::getSystemVersion() == qvDebug::WINDOWS_10;
    EXPECT_EQ(environment[2].str(), windows10 ? "Windows10" : "-");
}
