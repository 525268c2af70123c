#pragma once

#include <QuenvarExport/ExportApi.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>
#include <QuenvarMemory/UniquePtr.h>

#include <array>
#include <cstdint>

namespace qvExport
{
    // Outcome of reading JSON text: the owned tree, or a failure with its texts. Callers log message and
    // report when failed is set.
    struct QV_EXPORT_API ExporterLoadResult
    {
        ExporterLoadResult() = default;
        // Takes the other's tree; the texts, offset and flag are copied.
        ExporterLoadResult(ExporterLoadResult&& other) noexcept;
        ExporterLoadResult& operator=(ExporterLoadResult&& other) noexcept;
        ExporterLoadResult(const ExporterLoadResult&) = delete;
        ExporterLoadResult& operator=(const ExporterLoadResult&) = delete;
        ~ExporterLoadResult();

        qvMemory::UniquePtr<Node> root;
        qvMemory::String message;
        qvMemory::String report;
        int32_t errorOffset = 0;
        bool failed = false;
    };

    // One line of what declaration readers log when a text does not parse.
    struct ParseFailureLine
    {
        qvMemory::String message;
        qvMemory::StringView source;
    };

    // The six lines every declaration reader logs for a failed result, in order: the reasons come first
    // from the given source, framed by "-" separators; the heading names the file being read (ReadingFile).
    // The sources are views of the given source.
    QV_EXPORT_API std::array<ParseFailureLine, 6> parseFailureLines(const ExporterLoadResult& result,
                                                                   const qvMemory::StringView& source);
}
