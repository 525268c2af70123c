/*
 * Builds the text shown for a failed JSON parse: an excerpt around the error with line labels and
 * the failing byte marked, followed by the caller's error text.
 */
#include <QuenvarExport/json/JsonParseReport.h>

#include <string>

namespace qvExport
{
    qvMemory::String buildParseReport(qvMemory::StringView text, size_t errorOffset, const char* errorText)
    {
        constexpr size_t kContext = 128;
        const size_t size = text.getSize();
        // An offset past the end is clamped, which keeps size - error below from wrapping; at the
        // end itself no byte gets marked. With size 1000 and error 300 the excerpt covers bytes
        // 172 to 427.
        const size_t error = errorOffset < size ? errorOffset : size;
        const size_t start = error > kContext ? error - kContext : 0;
        const size_t stop = size - error > kContext ? error + kContext : size;

        // Line labels count from 0, so the newlines before the excerpt give its first label.
        size_t line = 0;
        for (size_t i = 0; i < start; ++i)
            line += text[i] == '\n' ? 1 : 0;

        std::string report = "[qvExport::JsonExporter] Parsing error...\n\nl.";
        report += std::to_string(line);
        report += "\t... ";
        for (size_t i = start; i < stop; ++i)
        {
            const char byte = text[i];
            if (i == error)
            {
                report += 'X';
                report += byte;
                report += 'X';
            }
            else
                report += byte;
            if (byte == '\n')
            {
                report += "l.";
                report += std::to_string(++line);
                report += '\t';
            }
        }
        report += "\n[qvExport::JsonExporter] ";
        report += errorText;
        return qvMemory::String(report.data(), report.size());
    }
}
