/*
 * Builds the XML report of a test run from the observer's notifications. Each passed or failed
 * test adds a test-case element to m_classCases, the end of a class wraps those in a test-suite
 * element added to m_runBody, and the end of the run puts the header and totals in front of that
 * body. Counters kept per class and per run supply the attributes, so the notifications have to
 * arrive nested: run launch, class launch, tests, class end, run end. The other calls return empty
 * text because totals stand in opening tags and are known only at the end.
 */
#include <QuenvarDebug/NunitOutputFormatter.h>

#include <QuenvarDebug/CpuDetector.h>
#include <QuenvarDebug/ReportText.h>
#include <QuenvarDebug/SystemDetector.h>
#include <QuenvarDebug/TestRunResult.h>

#include <ctime>
#include <string>

namespace qvDebug
{
    using detail::textOf;
    using detail::toString;

    namespace
    {
        std::string seconds(uint64_t microS) { return detail::scaledTime(microS, true); }

        // Joins two numbers with a hyphen: 2 and 5 give "2-5".
        std::string id(uint32_t a, uint32_t b) { return std::to_string(a) + "-" + std::to_string(b); }

        // Control characters other than tab, line feed and carriage return have no XML form at all.
        bool unrepresentable(char c)
        {
            // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
            // character; the cast keeps bytes of multi-byte characters out of the test below.
            const unsigned char byte = static_cast<unsigned char>(c);
            return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
        }

        std::string localNow(const char* format)
        {
            const std::time_t now = std::time(nullptr);
            const std::tm* local = std::localtime(&now);
            // Zero-filled, so that the result is an empty string when the local time can't be
            // obtained.
            char text[64] = {};
            if (local != nullptr)
                std::strftime(text, sizeof(text), format, local);
            return text;
        }

        std::string escaped(const qvMemory::StringView& text) { return textOf(NunitOutputFormatter::escapeAttribute(text)); }
    }

    qvMemory::String NunitOutputFormatter::escapeAttribute(const qvMemory::StringView& text)
    {
        // The output is built apart from the input, so the ampersand of an inserted entity is
        // never escaped again: "a<b&c" gives "a&lt;b&amp;c".
        std::string result;
        for (char c : textOf(text))
        {
            switch (c)
            {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            case '\'': result += "&apos;"; break;
            // An XML parser turns a literal tab or line break in an attribute value into a space;
            // character references preserve them.
            case '\t': result += "&#9;"; break;
            case '\n': result += "&#10;"; break;
            case '\r': result += "&#13;"; break;
            default: result += unrepresentable(c) ? '?' : c; break;
            }
        }
        return toString(result);
    }

    qvMemory::String NunitOutputFormatter::escapeCdata(const qvMemory::StringView& text)
    {
        std::string result;
        const std::string source = textOf(text);
        for (size_t i = 0; i < source.size(); ++i)
        {
            if (source.compare(i, 3, "]]>") == 0)
            {
                // The first section ends after "]]" and a new one opens before ">", so the
                // terminator never appears whole in the content. A parser joins both sections back
                // to "]]>".
                result += "]]]]><![CDATA[>";
                // With the loop's own increment this skips all three characters: a match at index
                // 1 continues at index 4.
                i += 2;
                continue;
            }
            result += unrepresentable(source[i]) ? '?' : source[i];
        }
        return toString(result);
    }

    // Tracks nesting depth and erases from the outermost '<' to its matching '>', so inner groups
    // go with the outer one. In "A<B<C>>::f" the group starts at index 1 and closes at index 6;
    // six characters are erased, leaving "A::f". A '<' that is never closed stays in the name.
    qvMemory::String NunitOutputFormatter::removeAngleGroups(const qvMemory::StringView& name)
    {
        std::string text = textOf(name);
        int depth = 0;
        size_t start = 0;
        size_t i = 0;
        while (i < text.size())
        {
            if (text[i] == '<')
            {
                if (depth == 0)
                    start = i;
                ++depth;
            }
            else if (text[i] == '>')
            {
                --depth;
                if (depth == 0)
                {
                    text.erase(start, i - start + 1);
                    // The text after the group has moved down to start, so scanning resumes there
                    // without the increment.
                    i = start;
                    continue;
                }
            }
            ++i;
        }
        return toString(text);
    }

    qvMemory::String NunitOutputFormatter::formatRunLaunch(const TestRunParameters&)
    {
        m_runBody = qvMemory::String();
        // The per-class counters, cases and name are not reset here; formatClassLaunch does that
        // for each class.
        m_fixtureIndex = m_caseIndex = m_launched = m_passed = m_failed = m_skipped = 0;
        m_duration = 0;
        m_runDate = toString(localNow("%Y-%m-%d"));
        m_startTime = toString(localNow("%H:%M:%S"));
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatClassLaunch(const TestClassObserverInformation& information)
    {
        m_caseIndex = m_classPassed = m_classFailed = m_classSkipped = 0;
        m_classCases = qvMemory::String();
        // Kept because the test notifications carry only the function's name, while fullname needs
        // the class as well.
        m_className = information.getName();
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatClassBypass(const TestClassObserverInformation& information)
    {
        // A bypassed class gets no element of its own, so its functions show up only in the run's
        // skipped total.
        m_skipped += information.getClassTotalFunctionCount();
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatClassEnd(const TestClassObserverInformation& information)
    {
        const std::string fixtureId = id(m_fixtureIndex, 0);
        ++m_fixtureIndex;
        // The opening tag carries the class's counts, so it can only be written now, ahead of the
        // cases gathered meanwhile.
        std::string element = "\t\t<test-suite type=\"TestFixture\" id=\"" + fixtureId + "\" name=\"" +
                              escaped(information.getName()) + "\" testcasecount=\"" +
                              std::to_string(information.getClassTotalFunctionCount()) + "\" total=\"" +
                              std::to_string(information.getClassFilteredFunctionCount()) + "\" passed=\"" +
                              std::to_string(m_classPassed) + "\" failed=\"" + std::to_string(m_classFailed) +
                              "\" skipped=\"" + std::to_string(m_classSkipped) + "\">\n";
        element += textOf(m_classCases);
        element += "\t\t</test-suite>\n";
        m_runBody += qvMemory::StringView(element.data(), element.size());
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatTestLaunch(const TestFunctionObserverInformation&)
    {
        ++m_launched;
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatTestBypass(const TestFunctionObserverInformation&)
    {
        // Bypassed tests are counted for both the class and the run but get no test-case element.
        ++m_classSkipped;
        ++m_skipped;
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatTestSuccess(const TestFunctionObserverInformation& information)
    {
        ++m_classPassed;
        ++m_passed;
        // The run's duration is the sum of the passed and failed tests' times, not the time
        // elapsed between launch and end.
        m_duration += information.getTimeMicroS();
        _formatTestResult(information, 0);
        return qvMemory::String();
    }

    qvMemory::String NunitOutputFormatter::formatTestFailure(const TestFunctionObserverInformation& information)
    {
        ++m_classFailed;
        ++m_failed;
        m_duration += information.getTimeMicroS();
        _formatTestResult(information, 1);
        return qvMemory::String();
    }

    // Appends one test-case element to the current class; kind 0 means passed, anything else
    // failed.
    void NunitOutputFormatter::_formatTestResult(const TestFunctionObserverInformation& information, int kind)
    {
        const std::string caseId = id(m_fixtureIndex + 1, m_caseIndex);
        ++m_caseIndex;
        // Escaped once and used in both name and fullname; escaping it again would turn "&lt;"
        // into "&amp;lt;".
        const std::string name = escaped(information.getName());
        // The duration attribute is left without its closing quote, which each branch below
        // supplies along with the end of the tag.
        std::string element = "\t\t\t<test-case id=\"" + caseId + "\" name=\"" + name + "\" fullname=\"" +
                              escaped(m_className) + "." + name + "\" " +
                              (kind == 0 ? "result=\"Passed\"" : "result=\"Failed\"") + " duration=\"" +
                              seconds(information.getTimeMicroS());
        if (kind == 0)
            element += "\"/>";
        else
        {
            element += "\">\n\t\t\t\t<failure>";
            const TestRunResult* result = information.getRunResult();
            // The message element is left out when there is no result or no reason, whereas the
            // stack-trace element is written for every failure, even if empty.
            if (result != nullptr && !result->getRejectionReason().empty())
                element += "\n\t\t\t\t\t<message><![CDATA[" + textOf(escapeCdata(result->getRejectionReason())) +
                           "]]></message>";
            std::string stack;
            if (result != nullptr)
            {
                const qvMemory::BufferView<TestStackLevel> levels = result->getRejectionStack();
                for (size_t i = 0; i < levels.getSize(); ++i)
                {
                    // Separator between levels only, so the trace has no trailing line break.
                    if (i != 0)
                        stack += "\n";
                    stack += "at " + textOf(removeAngleGroups(levels[i].getFunctionName())) + " in src:line " +
                             std::to_string(levels[i].getLine());
                }
            }
            element += "\n\t\t\t\t\t<stack-trace><![CDATA[" + textOf(escapeCdata(qvMemory::StringView(stack.data(), stack.size()))) +
                       "]]></stack-trace>\n\t\t\t\t</failure>\n\t\t\t</test-case>";
        }
        element += "\n";
        m_classCases += qvMemory::StringView(element.data(), element.size());
    }

    qvMemory::String NunitOutputFormatter::formatRunEnd()
    {
        // A run without failures counts as passed, even if no test ran.
        const std::string result = m_failed != 0 ? "Failed" : "Passed";
        // Shared by the test-run and assembly elements. It starts with the quote that closes the
        // result value and leaves the skipped value open for the text that follows.
        const std::string counts = "\" testcasecount=\"" + std::to_string(m_launched) + "\" total=\"" +
                                   std::to_string(m_passed + m_failed) + "\" duration=\"" + seconds(m_duration) +
                                   "\" passed=\"" + std::to_string(m_passed) + "\" failed=\"" + std::to_string(m_failed) +
                                   "\" skipped=\"" + std::to_string(m_skipped);
        const char* closing = "\t</test-suite>\n</test-run>";
        // Closes the two elements opened below. The tags go into the stored body, so
        // formatRunLaunch must clear it before another run is ended.
        m_runBody += closing;

        std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
        document += "<test-run id=\"0\" name=\"qvDebug.dll\" result=\"" + result + counts + "\" run-date=\"" +
                    textOf(m_runDate) + "\" start-time=\"" + textOf(m_startTime) + "\">\n";
        document += "\t<environment nunit-version=\"1.0.0.0\" os-version=\"" + escaped(SystemDetector::getSystemBuild()) +
                    "\" platform=\"" + (SystemDetector::getSystemVersion() == WINDOWS_10 ? "Windows10" : "-") +
                    "\" chipset=\"" + escaped(CpuDetector::getCpuInformation().name) + "\"/>\n";
        document += "\t<test-suite type=\"Assembly\" id=\"1\" name=\"qvDebug.dll\" result=\"" + result + counts + "\">\n";
        document += textOf(m_runBody);
        return toString(document);
    }
}
