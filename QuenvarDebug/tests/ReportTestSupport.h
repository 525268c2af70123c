/*
 * Reads written reports back and blanks their changing parts, so that tests can compare them as
 * plain text.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace qvDebugTests
{
    inline std::string readFile(const std::string& path)
    {
        // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
        // empty string.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Replaces what changes from run to run and machine to machine: dates, times, durations, environment
    // values and captured stacks.
    inline std::string maskReport(std::string text)
    {
        // The stack mask is lazy, so it ends at the first closing tag. [2.500000ms] becomes [*ms].
        const std::pair<const char*, const char*> masks[] = {
            {"(run-date|start-time|duration|os-version|platform|chipset)=\"[^\"]*\"", "$1=\"*\""},
            {"<stack-trace><!\\[CDATA\\[[\\s\\S]*?\\]\\]></stack-trace>", "<stack-trace>*</stack-trace>"},
            {"\\[[0-9]+\\.[0-9]{6}ms\\]", "[*ms]"},
            {"Execution time : [0-9]+\\.[0-9]{6}ms", "Execution time : *ms"},
        };
        for (const auto& mask : masks)
            text = std::regex_replace(text, std::regex(mask.first), mask.second);
        return text;
    }
}
