/*
 * Feeds hand-made records straight to the formatters, without running any tests, and compares the
 * returned text with the exact layout. A formatter gathers counts, times and failures from one
 * call to the next, and formatRunEnd turns them into a summary or a whole document and then starts
 * afresh. The order of the calls in a test is therefore part of its input. The console formatter
 * answers with a piece per call, while the NUnit one holds its text back until the run ends.
 */
#include <QuenvarDebug/ConsoleOutputFormatter.h>
#include <QuenvarDebug/NunitOutputFormatter.h>
#include <QuenvarDebug/TestRunResult.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvDebug;

namespace
{
    // A null data pointer is replaced by an empty literal, so an empty view becomes an empty
    // string. Passing the size keeps embedded zero bytes.
    std::string text(const qvMemory::StringView& v) { return std::string(v.getData() ? v.getData() : "", v.getSize()); }

    // The filtered count is what the filter selected, and the total is what the class holds, so
    // filtered should not exceed total.
    TestClassObserverInformation classRecord(const char* name, uint32_t filtered, uint32_t total)
    {
        TestClassObserverInformation record;
        record.setName(name);
        record.setClassFilteredFunctionCount(filtered);
        record.setClassTotalFunctionCount(total);
        return record;
    }

    // The result is null for launches and bypasses, where no body has finished. Time is in
    // microseconds.
    TestFunctionObserverInformation functionRecord(const char* name, uint64_t time, const TestRunResult* result)
    {
        TestFunctionObserverInformation record;
        record.setName(name);
        record.setTimeMicroS(time);
        record.setRunResult(result);
        return record;
    }

    // Text between the first occurrence of begin and the next occurrence of end.
    std::string between(const std::string& document, const std::string& begin, const std::string& end)
    {
        const size_t start = document.find(begin);
        // A visible marker makes a failed lookup show up in the comparison instead of throwing
        // from substr.
        if (start == std::string::npos)
            return "<missing>";
        // The search starts behind begin, so an end text that also occurs inside begin is not
        // matched. If end is not found, substr clips the oversized length and the rest of the
        // document is returned.
        const size_t stop = document.find(end, start + begin.size());
        return document.substr(start + begin.size(), stop - start - begin.size());
    }
}

TEST(ConsoleOutputFormatter, PiecesAndStatisticsFollowTheLayout)
{
    ConsoleOutputFormatter formatter;
    const TestRunParameters parameters;
    const TestRunResult success;
    const TestRunResult failure("no");
    EXPECT_EQ(text(formatter.formatRunLaunch(parameters)), "---- Launching test run ----");
    EXPECT_EQ(text(formatter.formatClassLaunch(classRecord("Grid", 3, 4))),
              "---- Launching test class Grid with 3 / 4 test functions. ----");
    EXPECT_EQ(text(formatter.formatTestLaunch(functionRecord("fills", 0, nullptr))), "\tLaunching function fills.");
    // 2500 microseconds are printed as milliseconds with six decimals, 2.500000.
    EXPECT_EQ(text(formatter.formatTestSuccess(functionRecord("fills", 2500, &success))),
              "\tDone with function fills : Success [2.500000ms].");
    EXPECT_EQ(text(formatter.formatTestBypass(functionRecord("skips", 0, nullptr))),
              "Bypassing function skips (rejected test function initialization).");
    EXPECT_EQ(text(formatter.formatTestLaunch(functionRecord("fails", 0, nullptr))), "\tLaunching function fails.");
    EXPECT_EQ(text(formatter.formatTestFailure(functionRecord("fails", 0, &failure))),
              "\tDone with function fails :  Failure [0.000000ms].");
    EXPECT_EQ(text(formatter.formatTestLaunch(functionRecord("fails", 0, nullptr))), "\tLaunching function fails.");
    // The returned text was checked above; this call matters for the second failure and its 1500
    // microseconds.
    formatter.formatTestFailure(functionRecord("fails", 1500, &failure));
    EXPECT_EQ(text(formatter.formatClassEnd(classRecord("Grid", 3, 4))), "---- Finished test class Grid.---- \n");
    EXPECT_EQ(text(formatter.formatClassBypass(classRecord("Off", 1, 1))),
              "---- Bypassing test class Off (rejected class initialization function) ----");

    // The time is 2500 + 0 + 1500 = 4000 microseconds, or 4 ms. One success and two failures make
    // three runs, and the bypassed function brings the total to four. Successes and failures are
    // given out of the three runs, not out of four. A function that fails twice is listed twice.
    EXPECT_EQ(text(formatter.formatRunEnd()), "---- Ending test run ----\n\nFinal stats :\n"
                                              "\t- Execution time : 4.000000ms \n"
                                              "\t- Total class runs      : 1 / 2\n"
                                              "\t- Total class bypassed  : 1 / 2\n"
                                              "\t- Total tests runs      : 3 / 4\n"
                                              "\t- Total tests bypassed  : 1 / 4\n"
                                              "\t- Total tests successes : 1 / 3\n"
                                              "\t- Total tests failures  : 2 / 3\n"
                                              "\t  List :\n"
                                              "\t\t-> fails\n"
                                              "\t\t-> fails\n");
    // The run end reset everything.
    EXPECT_EQ(text(formatter.formatRunEnd()), "---- Ending test run ----\n\nFinal stats :\n"
                                              "\t- Execution time : 0.000000ms \n"
                                              "\t- Total class runs      : 0 / 0\n"
                                              "\t- Total tests runs      : 0 / 0\n");
}

TEST(ConsoleOutputFormatter, TimesBeyondThirtyTwoBitsDoNotWrap)
{
    ConsoleOutputFormatter formatter;
    const TestRunResult success;
    // 2^32 milliseconds, exact in single precision.
    const uint64_t longTime = 4294967296000ull;
    // 4294967296000 microseconds divided by 1000 is 2^32 ms, one more than 32 bits can hold, so a
    // 32-bit value would wrap to 0. The summed time in the final block is checked for the same
    // reason.
    EXPECT_EQ(text(formatter.formatTestSuccess(functionRecord("long", longTime, &success))),
              "\tDone with function long : Success [4294967296.000000ms].");
    const std::string block = text(formatter.formatRunEnd());
    EXPECT_NE(block.find("\t- Execution time : 4294967296.000000ms \n"), std::string::npos) << block;
}

TEST(OutputFormatter, BaseImplementationNamesItself)
{
    OutputFormatter base;
    EXPECT_EQ(text(base.formatRunEnd()), "Empty implementation from Formatter. Please implement interface function.");
    // A default record has no run result, so this also shows that the base class does not need
    // one.
    EXPECT_EQ(text(base.formatTestFailure(TestFunctionObserverInformation())),
              "Empty implementation from Formatter. Please implement interface function.");
}

TEST(NunitOutputFormatter, EscapesAndNameForms)
{
    struct Case
    {
        std::string input;
        std::string attribute;
        std::string cdata;
    };
    // Attributes need markup characters, tabs and newlines as entities, because an XML parser
    // would turn a raw tab or newline into a space. CDATA takes them raw and must only avoid its
    // own end mark: "]]>" is split so that "]]" closes one section and ">" opens the next. The
    // bell character is not allowed in XML 1.0 even as a reference, so both forms replace it with
    // a question mark.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;", "a<b>&\"c'"},
        {"end]]>here", "end]]&gt;here", "end]]]]><![CDATA[>here"},
        {"]]>]]>", "]]&gt;]]&gt;", "]]]]><![CDATA[>]]]]><![CDATA[>"},
        {"tab\tline\n", "tab&#9;line&#10;", "tab\tline\n"},
        {std::string("bell\x07", 5), "bell?", "bell?"},
    };
    for (const Case& c : cases)
    {
        const qvMemory::StringView input(c.input.data(), c.input.size());
        EXPECT_EQ(text(NunitOutputFormatter::escapeAttribute(input)), c.attribute) << c.input;
        EXPECT_EQ(text(NunitOutputFormatter::escapeCdata(input)), c.cdata) << c.input;
    }

    // Nested groups go as one, so Grid<Cell<Small>> leaves Grid, and several groups in one name
    // are each removed. A bracket that is never closed stays, which keeps operator< intact.
    const std::pair<const char*, const char*> names[] = {
        {"ns::Box<int>::fill", "ns::Box::fill"},
        {"Grid<Cell<Small>>::fill", "Grid::fill"},
        {"a<b><c>", "a"},
        {"plain::name", "plain::name"},
        {"operator<", "operator<"},
        {"f<a>b<c>d", "fbd"},
    };
    for (const auto& n : names)
        EXPECT_EQ(text(NunitOutputFormatter::removeAngleGroups(n.first)), n.second) << n.first;
}

TEST(NunitOutputFormatter, CountsIdsAndElements)
{
    NunitOutputFormatter formatter;
    const TestRunParameters parameters;
    const TestRunResult success;
    qvMemory::BufferCast<TestStackLevel> stack;
    // The angle group in this name must be gone from the stack trace in the report.
    stack.append(TestStackLevel("Grid<Cell>::fill", 7));
    stack.append(TestStackLevel("main", 0));
    const TestRunResult failure(TestRunException("bad ]]> value", stack));
    // With an empty reason the message element is left out, while the stack-trace element is still
    // written, with nothing in it.
    const TestRunResult silentFailure(TestRunException("", qvMemory::BufferCast<TestStackLevel>()));

    formatter.formatRunLaunch(parameters);
    // Nothing is returned while the run goes on; the document comes from formatRunEnd.
    EXPECT_EQ(text(formatter.formatClassLaunch(classRecord("First", 3, 4))), "");
    formatter.formatTestLaunch(functionRecord("ok", 0, nullptr));
    formatter.formatTestSuccess(functionRecord("ok", 1500, &success));
    formatter.formatTestLaunch(functionRecord("bad", 0, nullptr));
    formatter.formatTestFailure(functionRecord("bad", 500, &failure));
    formatter.formatTestBypass(functionRecord("off", 0, nullptr));
    formatter.formatClassEnd(classRecord("First", 3, 4));
    // This class must add to the skipped count without getting an element of its own.
    formatter.formatClassBypass(classRecord("Skipped", 2, 5));
    formatter.formatClassLaunch(classRecord("Sec\"ond", 1, 1));
    formatter.formatTestLaunch(functionRecord("quiet", 0, nullptr));
    formatter.formatTestFailure(functionRecord("quiet", 0, &silentFailure));
    formatter.formatClassEnd(classRecord("Sec\"ond", 1, 1));
    const std::string document = text(formatter.formatRunEnd());

    // The date and start time differ on each run, so they are read from the document itself and
    // just the rest is really compared. The duration is 1500 + 500 + 0 microseconds, written as
    // 0.002000 seconds. The 6 skipped are 1 from First plus the 5 functions that Skipped holds,
    // not the 2 its filter selected.
    EXPECT_EQ(between(document, "<test-run ", ">"),
              "id=\"0\" name=\"qvDebug.dll\" result=\"Failed\" testcasecount=\"3\" total=\"3\" duration=\"0.002000\" "
              "passed=\"1\" failed=\"2\" skipped=\"6\" run-date=\"" + between(document, "run-date=\"", "\"") +
                  "\" start-time=\"" + between(document, "start-time=\"", "\"") + "\"");
    EXPECT_EQ(between(document, "<test-suite type=\"Assembly\" ", "\n"),
              "id=\"1\" name=\"qvDebug.dll\" result=\"Failed\" testcasecount=\"3\" total=\"3\" duration=\"0.002000\" "
              "passed=\"1\" failed=\"2\" skipped=\"6\">");
    // In a fixture, testcasecount is the class total and total is the filtered count. Function ids
    // start with the fixture's number plus one, so the cases of fixture 0-0 are 1-0 and 1-1. The
    // "]]>" in the failure message arrives split over two CDATA sections.
    EXPECT_EQ(between(document, "\t\t<test-suite type=\"TestFixture\" id=\"0-0\"", "\t\t</test-suite>\n"),
              " name=\"First\" testcasecount=\"4\" total=\"3\" passed=\"1\" failed=\"1\" skipped=\"1\">\n"
              "\t\t\t<test-case id=\"1-0\" name=\"ok\" fullname=\"First.ok\" result=\"Passed\" duration=\"0.001500\"/>\n"
              "\t\t\t<test-case id=\"1-1\" name=\"bad\" fullname=\"First.bad\" result=\"Failed\" duration=\"0.000500\">\n"
              "\t\t\t\t<failure>\n"
              "\t\t\t\t\t<message><![CDATA[bad ]]]]><![CDATA[> value]]></message>\n"
              "\t\t\t\t\t<stack-trace><![CDATA[at Grid::fill in src:line 7\nat main in src:line 0]]></stack-trace>\n"
              "\t\t\t\t</failure>\n"
              "\t\t\t</test-case>\n");
    // The second fixture is 1-0 although a bypassed class came in between, so a bypass uses up no
    // id. The quote in the class name is escaped in both name and fullname.
    EXPECT_EQ(between(document, "\t\t<test-suite type=\"TestFixture\" id=\"1-0\"", "\t\t</test-suite>\n"),
              " name=\"Sec&quot;ond\" testcasecount=\"1\" total=\"1\" passed=\"0\" failed=\"1\" skipped=\"0\">\n"
              "\t\t\t<test-case id=\"2-0\" name=\"quiet\" fullname=\"Sec&quot;ond.quiet\" result=\"Failed\" duration=\"0.000000\">\n"
              "\t\t\t\t<failure>\n"
              "\t\t\t\t\t<stack-trace><![CDATA[]]></stack-trace>\n"
              "\t\t\t\t</failure>\n"
              "\t\t\t</test-case>\n");
    EXPECT_EQ(document.find("Skipped"), std::string::npos);
    const std::string tail = "\t\t</test-suite>\n\t</test-suite>\n</test-run>";
    // Guards the subtraction below, which would wrap around if the document were shorter than the
    // tail.
    ASSERT_GT(document.size(), tail.size());
    EXPECT_EQ(document.substr(document.size() - tail.size()), tail);

    // A second run reports only itself.
    formatter.formatRunLaunch(parameters);
    const std::string empty = text(formatter.formatRunEnd());
    // With no tests at all the result is Passed, and the counts, the time and the earlier failures
    // are back to zero.
    EXPECT_EQ(between(empty, "<test-suite type=\"Assembly\" ", "\n"),
              "id=\"1\" name=\"qvDebug.dll\" result=\"Passed\" testcasecount=\"0\" total=\"0\" duration=\"0.000000\" "
              "passed=\"0\" failed=\"0\" skipped=\"0\">");
    EXPECT_EQ(empty.substr(empty.find("<test-suite type=\"Assembly\"")),
              "<test-suite type=\"Assembly\" id=\"1\" name=\"qvDebug.dll\" result=\"Passed\" testcasecount=\"0\" total=\"0\" "
              "duration=\"0.000000\" passed=\"0\" failed=\"0\" skipped=\"0\">\n\t</test-suite>\n</test-run>");
    EXPECT_EQ(empty.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n", 0), 0u);
}
