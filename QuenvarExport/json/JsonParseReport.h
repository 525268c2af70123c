#pragma once

#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <cstddef>

namespace qvExport
{
    // The parse-error report: up to 128 bytes of the text on each side of the error offset, each line
    // labelled "l.N" and the failing byte framed by two X, then the parser's own words for the error.
    // The window is clamped to the text, so an error at offset 0 or at the very end reads nothing outside.
    qvMemory::String buildParseReport(qvMemory::StringView text, size_t errorOffset, const char* errorText);
}
