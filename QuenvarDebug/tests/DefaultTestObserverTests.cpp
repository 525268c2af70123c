/*
 * Runs one small registered class through UnitTester::run and checks what the default reporting
 * sends to the log and to files. The fixture points LogManager at a capturing logger, and the
 * tests read back the messages whose source is OutputTarget. One helper registers the class and
 * another builds the run parameters around an observer, which may be null. Files written by a test
 * sit in a folder named after it and are read back after their target has been closed or switched.
 */
#include "ReportTestSupport.h"

#include <QuenvarDebug/DefaultTestObserver.h>
#include <QuenvarDebug/LogManager.h>
#include <QuenvarDebug/NunitOutputFormatter.h>
#include <QuenvarDebug/UnitTester.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qvDebug;

namespace
{
    namespace fs = std::filesystem;

    class ObserverTest : public ::testing::Test
    {
    protected:
        // Removes whatever an interrupted run left behind, since one test expects the folder to be
        // absent and the file tests expect fresh files.
        void SetUp() override
        {
            LogManager::getInstance()->setReceiver(&logger);
            folder = "qvDebugObserverTests/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(folder);
        }
        void TearDown() override
        {
            // The receiver points at a member of this fixture, so it is detached before that
            // member is destroyed.
            LogManager::getInstance()->setReceiver(nullptr);
            std::error_code ignored;
            // With the error code overload a file system failure is swallowed instead of thrown,
            // so cleanup does not fail a test that passed.
            fs::remove_all("qvDebugObserverTests", ignored);
        }

        // Keeps logging order, so the indexes used in the tests count the messages of one source
        // and skip the others.
        std::vector<std::string> messagesFrom(const std::string& source) const
        {
            std::vector<std::string> messages;
            for (const auto& e : logger.entries)
                if (e.source == source)
                    messages.push_back(e.message);
            return messages;
        }

        qvTestSupport::CapturingLogger logger;
        std::string folder;
    };

    // Registration sits in the initializer of a static, so it happens on the first call and later
    // calls just return the pointer. A second registration would list the class twice and run it
    // twice. The class itself is static because the registry goes on using the pointer after the
    // test ends.
    TestClass& observedClass()
    {
        static TestClass observed("ObservedSample");
        static TestClass* c = UnitTester::registerTestClass([] {
            observed.getFunctionSet().registerFunction("works", [] {});
            return &observed;
        });
        return *c;
    }

    void runObserved(TestObserver* observer)
    {
        observedClass();
        TestRunParameters parameters;
        // The anchors keep out classes registered by other tests in the same program.
        parameters.setClassNameFilter("^ObservedSample$");
        parameters.setObserver(observer);
        UnitTester::run(parameters);
    }
}

TEST_F(ObserverTest, RunWithoutObserverLogsTheConsoleReportPieces)
{
    runObserved(nullptr);
    const std::vector<std::string> pieces = messagesFrom("OutputTarget");
    // One piece each for run launch, class launch, function launch, function success, class end
    // and run end.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], "---- Launching test run ----");
    EXPECT_EQ(pieces[1], "---- Launching test class ObservedSample with 1 / 1 test functions. ----");
    EXPECT_EQ(qvDebugTests::maskReport(pieces[3]), "\tDone with function works : Success [*ms].");
    // A result of 0 from rfind with start position 0 means the text begins with the given prefix.
    EXPECT_EQ(pieces[5].rfind("---- Ending test run ----\n", 0), 0u);
    EXPECT_NE(pieces[5].find("\t- Total tests successes : 1 / 1\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ObserverTest, BaseFormatterAndRestoredDefaults)
{
    OutputFormatter base;
    DefaultTestObserver observer;
    observer.setLiveFormatter(&base);
    runObserved(&observer);
    const std::vector<std::string> pieces = messagesFrom("OutputTarget");
    ASSERT_EQ(pieces.size(), 6u);
    for (const std::string& piece : pieces)
        EXPECT_EQ(piece, "Empty implementation from Formatter. Please implement interface function.");

    // Drops the first run's messages, so that front() below is the launch line of the second run.
    logger.entries.clear();
    // Passing null brings the console layout back instead of leaving the observer without a
    // formatter.
    observer.setLiveFormatter(nullptr);
    runObserved(&observer);
    EXPECT_EQ(messagesFrom("OutputTarget").front(), "---- Launching test run ----");
}

TEST_F(ObserverTest, FileTargetGetsTheWholeDocumentAtTheRunsEnd)
{
    NunitOutputFormatter nunit;
    // Sends the live pieces to a file of their own, which keeps them out of the log messages
    // checked below.
    OutputTarget quietLive;
    const std::string livePath = folder + "/live.txt";
    quietLive.setTargetFile(livePath.c_str());
    {
        // The inner scope destroys this target before the report is read, so the file is closed
        // and complete by then. Neither the test folder nor nested exists yet: opening the target
        // creates them.
        OutputTarget file;
        const std::string path = folder + "/nested/report.xml";
        file.setTargetFile(path.c_str());
        const qvMemory::String absolute = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(path.c_str());
        EXPECT_EQ(messagesFrom("OutputTarget").back(), "Correctly opened file.");
        // The live file was opened first and logged its own messages first, which puts the
        // report's path at index 2.
        EXPECT_EQ(messagesFrom("OutputTarget")[2], "File : " + std::string(absolute.getData(), absolute.getSize()));

        DefaultTestObserver observer;
        observer.setFinalFormatter(&nunit);
        observer.setFinalOutput(&file);
        observer.setLiveOutput(&quietLive);
        runObserved(&observer);
        // A reused observer starts from an empty final text: the file holds one document per run.
        runObserved(&observer);
    }
    // Switching away closes the live file, so its content can be read below.
    quietLive.setTargetLogManager();
    const std::string document = qvDebugTests::readFile(folder + "/nested/report.xml");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    ASSERT_EQ(document.rfind(declaration, 0), 0u);
    // Searching from 1 skips the declaration at 0 and finds where the second document starts.
    // Finding no third one proves that two runs gave two documents.
    const size_t second = document.find(declaration, 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(document.find(declaration, second + 1), std::string::npos);
    // Once times and other changing values are masked, both runs must give the same text, so no
    // counts carried over from the first.
    EXPECT_EQ(qvDebugTests::maskReport(document.substr(0, second)), qvDebugTests::maskReport(document.substr(second)));

    // The live file received the console pieces back to back, with no separator.
    const std::string live = qvDebugTests::readFile(livePath);
    EXPECT_EQ(live.rfind("---- Launching test run ----"
                         "---- Launching test class ObservedSample with 1 / 1 test functions. ----"
                         "\tLaunching function works.",
                         0),
              0u);
}

TEST_F(ObserverTest, TargetSwitchesAndReopens)
{
    OutputTarget target;
    target.setTargetLogManager();
    EXPECT_EQ(target.getTargetKind(), OutputTarget::LOG_MANAGER);
    target.write("to the log");
    EXPECT_EQ(messagesFrom("OutputTarget"), std::vector<std::string>{"to the log"});

    const std::string first = folder + "/first.txt";
    const std::string second = folder + "/second.txt";
    target.setTargetFile(first.c_str());
    target.write("one");
    // A second file closes the first, which then holds all it was given.
    target.setTargetFile(second.c_str());
    EXPECT_EQ(qvDebugTests::readFile(first), "one");
    target.write("two");
    target.setTargetLogManager();
    EXPECT_EQ(qvDebugTests::readFile(second), "two");
    const std::vector<std::string> messages = messagesFrom("OutputTarget");
    EXPECT_EQ(messages.back(), "Correctly opened file.");

    // A folder that cannot be made: the opening fails and the writes are dropped.
    logger.entries.clear();
    // The parent path runs through first.txt, which is a plain file, so no folder can be created
    // there.
    const std::string blocked = first + "/inside/file.txt";
    target.setTargetFile(blocked.c_str());
    target.write("lost");
    // The error is still the last message, so the lost text did not fall back to the log. The kind
    // stays FILE even though nothing is open.
    EXPECT_EQ(messagesFrom("OutputTarget").back(), "Error opening file.");
    EXPECT_EQ(target.getTargetKind(), OutputTarget::FILE);
}
